* eigen_values.prg without EIGEN: the set-up whose time is taken off.
COMPUTE [INTEGER] N = 1000
DECLARE SYMMETRIC S
DIM S(N,N)
EWISE S(I,J) = SIN(I*J+I+J)
