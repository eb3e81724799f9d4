* iterate.prg without the estimation: the set-up whose time is taken off.
COMPUTE [INTEGER] N = 100000
ALLOCATE N
SET X = COS(0.3*T)+0.00005*T
SET U = SIN(1.3*T*T)
SET Y 2 N = 2+0.5*X+U+0.5*U{1}
EQUATION(REG,COE=||0.0,0.0,0.0||) E Y 0 1
# X
