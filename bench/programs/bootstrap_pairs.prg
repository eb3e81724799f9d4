* A pairs bootstrap: N least-squares fits of Y on a constant and four
* regressors, each on the 10,000 entries drawn again with replacement (BOOT)
* and gathered through the index series (SET BX = X(DRAW(T))), without
* output. The twins draw with their own generators, so the bootstrap standard
* errors agree to the resampling error only (about 3% at 1000 draws).
* RESULT TOLERANCE 0.15
COMPUTE [INTEGER] N = 1000
ALLOCATE 10000
SET X1 = SIN(0.1*T)
SET X2 = COS(0.37*T)+0.0001*T
SET X3 = SIN(T*T)
SET X4 = SIN(1.3*T)
SET Y = 1+0.5*X1-0.3*X2+0.2*X3+0.1*X4+0.5*SIN(1.7*T*T)
SEED 20240101
COMPUTE S2 = 0.0, S3 = 0.0, S4 = 0.0, S5 = 0.0, Q2 = 0.0, Q3 = 0.0, Q4 = 0.0, Q5 = 0.0
DO B=1,N
 BOOT DRAW 1 10000
 SET BY = Y(DRAW(T))
 SET B1 = X1(DRAW(T))
 SET B2 = X2(DRAW(T))
 SET B3 = X3(DRAW(T))
 SET B4 = X4(DRAW(T))
 LINREG(NOPRINT) BY
 # CONSTANT B1 B2 B3 B4
 COMPUTE S2 = S2+%BETA(2), S3 = S3+%BETA(3), S4 = S4+%BETA(4), S5 = S5+%BETA(5)
 COMPUTE Q2 = Q2+%BETA(2)**2, Q3 = Q3+%BETA(3)**2, Q4 = Q4+%BETA(4)**2, Q5 = Q5+%BETA(5)**2
END DO B
DISPLAY "RESULT" *.############ SQRT((Q2-S2**2/N)/(N-1)) SQRT((Q3-S3**2/N)/(N-1)) $
  SQRT((Q4-S4**2/N)/(N-1)) SQRT((Q5-S5**2/N)/(N-1))
