* ddv_logit.prg without the estimation: the set-up whose time is taken off.
COMPUTE [INTEGER] N = 1000000
ALLOCATE N
SET X1 = SIN(1.1*T)
SET X2 = SIN(1.3*T)
SET X3 = SIN(1.7*T)
SET X4 = SIN(1.9*T)
SET X5 = SIN(2.3*T)
SET X6 = SIN(2.9*T)
SET X7 = SIN(3.1*T)
SET X8 = SIN(3.7*T)
SET X9 = SIN(4.1*T)
SET Y = (0.3+0.2*(X1+X2+X3)-0.3*(X4+X5)+0.5*(X6-X7)+0.1*(X8+X9)+2.0*SIN(0.37*T*T))>0
