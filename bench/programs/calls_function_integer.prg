* N calls of a small user FUNCTION given the INTEGER index of a DO loop
* (its argument is REAL by default, so each INTEGER is converted).
COMPUTE [INTEGER] N = 5000000
FUNCTION G X
COMPUTE G = X*3-2
END
COMPUTE S = 0.0
DO I=1,N
 COMPUTE S = S + G(I)
END DO
DISPLAY "RESULT" *.## S
