* The graph parameter block: fonts, orientation, colour, saved and restored.
COMPUTE G = %GRPARM()
DISPLAY G
GRPARM(BOLD) HEA 30
COMPUTE G = %GRPARM()
DISPLAY G(1)
* Each line sets bold and italic anew for the fonts it names.
GRPARM HEA 30
COMPUTE G = %GRPARM()
DISPLAY G(1)
GRPARM(ITALIC,FONT="Times-Roman") KEY 11
COMPUTE G = %GRPARM()
DISPLAY G(7)
* Sizes are kept within 4 to 127; a name that is no setting is skipped.
GRPARM HEA 200 SUBHEADER 1 XYZ 5
COMPUTE G = %GRPARM()
DISPLAY G(1) G(2)
DECLARE VECTOR[INTEGER] V
COMPUTE V = %GRPARM()
COMPUTE V(10) = 7
GRPARM(REC=V)
* Portrait exchanges the two reserved values; a second POR changes nothing.
GRPARM(POR)
GRPARM(POR)
COMPUTE G = %GRPARM()
DISPLAY G
GRPARM(PAT)
COMPUTE G = %GRPARM()
DISPLAY G(13)
GRPARM(NOPAT)
COMPUTE G = %GRPARM()
DISPLAY G(13)
* A saved block comes back whole.
GRPARM(REC=V)
COMPUTE G = %GRPARM()
DISPLAY G
OPEN STYLES grparm_styles.txt
GRPARM(IMP=STYLES) AXIS 12
COMPUTE G = %GRPARM()
DISPLAY G(5)
DECLARE VECTOR[INTEGER] W(12)
GRPARM(REC=W)
DISPLAY "not reached"
