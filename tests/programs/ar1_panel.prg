* AR1 on a panel of 4 individuals of 10 entries: one rho per individual, or
* one common rho. Reference values from
* tests/estimation/data/make_linfamily_reference.R.
CALENDAR(PANEL=10)
ALLOCATE 4//10
SET X1 = SIN(0.7*T)+0.05*T
SET X2 = COS(1.3*T)
SET E = SIN(T*T)
* The errors run on across the individuals, entry by entry.
SET U = E
DECLARE INTEGER K
DO K=2,40
  COMPUTE U(K) = 0.6*U(K-1)+E(K)
END DO K
SET Y = 2+1.5*X1-0.8*X2+U
AR1(HETERO,PRHO=PR) Y
# CONSTANT X1 X2
DISPLAY ABS(PR(1//5)-0.16249377537053616)<=1.0E-12 ABS(PR(3//1)-0.38520475894604878)<=1.0E-12 $
  ABS(PR(4//10)-0.32344322099133388)<=1.0E-12
DISPLAY ABS(%BETA(1)-1.5279662074308191)<=1.0E-10 ABS(%BETA(2)-1.547949121631516)<=1.0E-10 $
  ABS(%BETA(3)+0.80980869770359998)<=1.0E-10 %NOBS %NDF
* One rho for all: the search, with the first entry of each individual out.
AR1(CVCRIT=1.0E-8,METHOD=CORC) Y
# CONSTANT X1 X2
DISPLAY ABS(%RHO-0.28943956673155685)<=1.0E-6 %NOBS
