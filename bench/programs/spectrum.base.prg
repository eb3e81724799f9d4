* The data of the spectrum workload, without its spectrum.
COMPUTE [INTEGER] N = 1048576
ALLOCATE N
SET X = SIN(0.37*T)+0.001*T
DISPLAY X(N)
