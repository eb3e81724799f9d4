* nlls.prg without the estimation: the set-up whose time is taken off.
COMPUTE [INTEGER] N = 100000
ALLOCATE N
SET X = 50.0+750.0*T/N
SET Y = 240.0*(1-EXP(-0.00055*X))+0.1*SIN(1.7*T*T)
NONLIN B1 B2
FRML F Y = B1*(1-EXP(-B2*X))
COMPUTE B1 = 500.0, B2 = 0.0001
