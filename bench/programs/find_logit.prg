* FIND by BFGS maximising a logit log likelihood of two parameters summed
* over N entries, with standard errors (the Hessian at the estimates).
COMPUTE [INTEGER] N = 100000
ALLOCATE N
SET X = 4*(%FRAC(T*0.6180339887)-0.5)
SET Y = %FRAC(T*0.7548776662) < 1/(1+EXP(-(0.5+1.2*X)))
DECLARE REAL LOGL
NONLIN B0 B1
COMPUTE B0 = 0.0, B1 = 0.0
FIND(MET=BFG,STD,NOPRINT) MAX LOGL
  SSTATS / Y*(B0+B1*X)-LOG(1+EXP(B0+B1*X))>>LOGL
END
DISPLAY %CONVERGED %BETA %STDERRS
