* EQV names numbered series; series 0 is the constant and takes no name.
ALLOCATE 2 12
EQV 0 2
GDP CONS
COMPUTE GDP(3) = 5.0
