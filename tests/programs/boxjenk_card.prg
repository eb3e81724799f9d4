* A transfer-function card must name its input series first.
ALLOCATE 50
SET Y = SIN(T)
BOXJENK(AR=1,INPUTS=1) Y
# 2 1 3
DISPLAY "not reached"
