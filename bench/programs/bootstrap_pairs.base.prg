* bootstrap_pairs.prg without the resampling: the data alone.
COMPUTE [INTEGER] N = 1000
ALLOCATE 10000
SET X1 = SIN(0.1*T)
SET X2 = COS(0.37*T)+0.0001*T
SET X3 = SIN(T*T)
SET X4 = SIN(1.3*T)
SET Y = 1+0.5*X1-0.3*X2+0.2*X3+0.1*X4+0.5*SIN(1.7*T*T)
SEED 20240101
