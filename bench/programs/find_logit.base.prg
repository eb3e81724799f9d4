* find_logit.prg without the estimation: the set-up whose time is taken off.
COMPUTE [INTEGER] N = 100000
ALLOCATE N
SET X = 4*(%FRAC(T*0.6180339887)-0.5)
SET Y = %FRAC(T*0.7548776662) < 1/(1+EXP(-(0.5+1.2*X)))
DECLARE REAL LOGL
NONLIN B0 B1
COMPUTE B0 = 0.0, B1 = 0.0
