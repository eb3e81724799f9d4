* Derivatives of powers at a negative base: the exponent's term log(l) l^r
* is not there when the exponent is a constant. Values: 2x = -2.6, 3x^2 = 5.07,
* and mpmath 1.2.1 for log(1+x^2) cos(x): 0.694931463224834.
COMPUTE X = -1.3
DDD X X**2
DDD X X^2
DDD X X**2.0
DDD X X**3
DDD X LOG(1+X**2)*COS(X)
* A variable exponent keeps its term where the base is positive: d/dx 2^x.
DDD X 2.0**X
*
* The delta-method standard error of a squared negative coefficient,
* 2 |b3| se(b3) (R 4.2.2 lm; tests/estimation/data/make_linfamily_reference.R).
ALLOCATE 40
SET X1 = SIN(0.7*T)+0.05*T
SET X2 = COS(1.3*T)
SET Y = 2+1.5*X1-0.8*X2+SIN(T*T)
LINREG(NOPRINT) Y
# CONSTANT X1 X2
SUMMARIZE(NOPRINT) %BETA(3)**2
DISPLAY ABS(%SUMLC-0.76321146593931277)<=1.0E-12 ABS(SQRT(%VARLC)-0.28439916181361963)<=1.0E-12
SUMMARIZE(NOPRINT) %BETA(3)*%BETA(3)
DISPLAY ABS(SQRT(%VARLC)-0.28439916181361963)<=1.0E-12
