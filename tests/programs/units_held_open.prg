* A unit named by OPEN keeps everything written to it until CLOSE, in order:
* COPY in the table formats and REPORT's export leave it open, as WRITE and
* DISPLAY do (held.csv, loop.txt and rep.csv hold what each wrote).
CALENDAR(Q) 2000:1
ALLOCATE 2001:4
SET S = T
SET R = 10*T
SET R 2000:4 2000:4 = %NA
OPEN COPY held.csv
COPY(FORMAT=CDF,ORG=OBS) 2000:3 2001:1 S R
DISPLAY(UNIT=COPY) "note"
COPY(FORMAT=CDF,ORG=OBS) 2000:2 2000:3 S
COPY(FORMAT=DIF) 2000:2 2000:3 S
CLOSE COPY
* The same inside a loop, run twice: PRN, HTML and a FORTRAN format.
OPEN TAB loop.txt
DO I=1,2
  COPY(UNIT=TAB,FORMAT=PRN,ORG=OBS) 2000:2 2000:3 S R
  COPY(UNIT=TAB,FORMAT=HTML) 2001:1 2001:1 S
  COPY(UNIT=TAB,FORMAT="(F6.1)") 2000:4 2001:2 R
  DISPLAY(UNIT=TAB) "pass" I
END DO
CLOSE TAB
* REPORT's export from a procedure, called twice.
PROCEDURE EXPORTREP
REPORT(ACTION=SHOW,FORMAT=CDF,UNIT=REP)
DISPLAY(UNIT=REP) "after the report"
END
OPEN REP rep.csv
REPORT(ACTION=DEFINE)
REPORT(ATROW=1,ATCOL=1) "x" 1.5
@EXPORTREP
@EXPORTREP
CLOSE REP
* After CLOSE the next OPEN of the file starts it anew.
OPEN REP rep2.csv
REPORT(ACTION=SHOW,FORMAT=CDF,UNIT=REP)
CLOSE REP
OPEN REP rep2.csv
DISPLAY(UNIT=REP) "only this"
CLOSE REP
