* Conditional least squares needs every entry of its range.
ALLOCATE 48
SET X = SIN(T)
BOXJENK(AR=1,MA=1,CONST,SMPL=T<>20) X
DISPLAY "not reached"
