* A loop whose body calls a built-in function: N passes of one COMPUTE.
COMPUTE [INTEGER] N = 10000000
COMPUTE S = 0.0
DO I=1,N
 COMPUTE S = S + SIN(I*0.001)
END DO
DISPLAY "RESULT" *.############ S
