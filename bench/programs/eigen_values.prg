* EIGEN of an N x N symmetric matrix, its eigenvalues alone.
* RESULT TOLERANCE 1e-10
COMPUTE [INTEGER] N = 1000
DECLARE SYMMETRIC S
DIM S(N,N)
EWISE S(I,J) = SIN(I*J+I+J)
EIGEN S EV
DISPLAY "RESULT" *.############ EV(1) EV(N/4) EV(N)
