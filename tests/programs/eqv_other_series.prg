* An EQV name that already names another series.
ALLOCATE 2 10
EQV 1
GDP
EQV 2
GDP
DISPLAY "not reached"
