* An EQV name already in use for something else.
ALLOCATE 2 10
DECLARE REAL GDP
EQV 1
GDP
DISPLAY "not reached"
