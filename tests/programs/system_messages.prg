* Message boxes: an alert takes no answer, a question takes the next answer line.
MES "Data loaded\\Estimation starts"
* A long text breaks at the blank nearest to position 80, looking forward first.
COMPUTE S = %STRREP("A",78)+" BBB "+%STRREP("C",17)
MES S
* Past 160 characters it breaks near 160 first, then near 80.
COMPUTE L = %STRREP("a",60)+" "+%STRREP("b",60)+" "+%STRREP("c",60)
MES L
DECLARE INTEGER K
MES(STYLE=OKCANCEL,STATUS=K) "Go on?"
DISPLAY "OK/cancel answered CANCEL:" K
MES(STY=YNC,STA=K) "Save the results?\\They replace the old ones."
DISPLAY "yes/no/cancel answered NO:" K
* A default survives the interpreter reset.
DEF MES(STY=YNC)
END(RESET)
DECLARE INTEGER K
MES(STA=K) "Go?"
DISPLAY K
MES(STY=YES,STA=K) "Continue?"
DISPLAY K
* Past the last answer line a question takes its default button.
MES(STY=YES,DEF=2,STA=K) "Overwrite?"
DISPLAY "yes/no with No the default:" K
MES(STY=YES,STA=K) "Overwrite?"
DISPLAY "yes/no with Yes the default:" K
MES(STY=OKC,STA=K) "Proceed?"
DISPLAY K
MES(STA=K) "Keep?"
DISPLAY K
MES(STY=ALE,STA=K) "Done"
DISPLAY K
