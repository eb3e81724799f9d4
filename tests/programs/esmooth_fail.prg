* Given constants under which the exponential-trend recursion fails.
CALENDAR(Q) 1960 1
ALLOCATE 1970:4
SET Y = 100.0+10.0*T+5.0*SIN(T)
ESMOOTH(TREND=EXP,ALPHA=5.0,GAMMA=5.0) Y
DISPLAY "not reached"
