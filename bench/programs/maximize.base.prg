* maximize.prg without the estimation: the set-up whose time is taken off.
COMPUTE [INTEGER] N = 100000
ALLOCATE N
SET X1 = SIN(1.1*T)
SET X2 = SIN(1.3*T)
SET Y = (0.3+0.8*X1-0.5*X2+2.0*SIN(0.37*T*T))>0
NONLIN B0 B1 B2
FRML LL = Y*(B0+B1*X1+B2*X2)-LOG(1+EXP(B0+B1*X1+B2*X2))
COMPUTE B0 = B1 = B2 = 0.0
