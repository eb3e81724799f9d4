* Positions count from 1: a row of 0 is refused. A choice may also be given by its number.
REPORT(ACTION=DEFINE)
REPORT(ATROW=1, ATCOL=1) 1.5
REPORT(ACTION=2, ATROW=1, ATCOL=2) 2.5
REPORT(ACTION=SHOW)
REPORT(ATROW=0, ATCOL=1) 3.5
DISPLAY "not reached"
