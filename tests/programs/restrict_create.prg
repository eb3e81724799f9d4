* RESTRICT: the test, the restricted estimates, the restricted regression, REPLACE, dependent restrictions.
* Reference values from tests/estimation/data/make_linfamily_reference.R.
ALLOCATE 40
SET X1 = SIN(0.7*T)+0.05*T
SET X2 = COS(1.3*T)
SET X3 = COS(2.9*T)
SET X4 = 0.5*SIN(1.1*T)
SET E = SIN(T*T)
SET U 1 1 = E
SET U 2 40 = 0.6*U{1}+E
SET Y = 2+1.5*X1-0.8*X2+U
LINREG(NOPRINT) Y
# CONSTANT X1 X2
* X1 + 2 X2 = 0: the test, then the restricted estimates printed.
RESTRICT(PRINT) 1
# 2 3
# 1 2 0
DISPLAY ABS(SQRT(%CDSTAT)-0.47867894232865288)<=1.0E-10*0.479 ABS(%SIGNIF-0.63498374594333074)<=1.0E-10*0.635
* The restricted regression (R: lm(Y ~ I(X2-2*X1))) becomes the last one.
DECLARE EQUATION REQ
DECLARE FRML RFIT
RESTRICT(CREATE,DEFINE=REQ,FRML=RFIT) 1 RR RC
# 2 3
# 1 2 0
DISPLAY ABS(%BETA(1)-1.6506127499184946)<=1.0E-10*1.65 ABS(%BETA(2)-1.5729703550439667)<=1.0E-10*1.57 $
  ABS(%BETA(3)+0.78648517752198333)<=1.0E-10*0.786
DISPLAY ABS(%STDERRS(1)-0.16295579312175282)<=1.0E-10*0.163 ABS(%STDERRS(2)-0.11145821701899671)<=1.0E-10*0.111 $
  ABS(%STDERRS(3)-0.055729108509498387)<=1.0E-10*0.0557
DISPLAY %NDF ABS(%RSS-17.732262030940085)<=1.0E-10*17.7 ABS(%RSQUARED-0.83977519665329581)<=1.0E-10
DISPLAY RC(2)-%BETA(2) RR(40)-%RESIDS(40) RFIT(40)-(Y(40)-RR(40))
* The restricted fit is a least-squares fit: it takes a further restriction.
EXCLUDE
# X1
* REPLACE puts the restricted estimates into the last regression without a
* regression; COEFFS and COVMAT receive them.
LINREG(NOPRINT) Y
# CONSTANT X1 X2
DECLARE VECTOR BR
DECLARE SYMMETRIC VR
RESTRICT(REPLACE,NOPRINT,COEFFS=BR,COVMAT=VR) 1
# 2 3
# 1 2 0
DISPLAY %BETA(2)-BR(2) %XX(3,3)-VR(3,3) %BETA(2)+2*%BETA(3)
* The same restriction twice: rank 1, and a test with one degree of freedom.
LINREG(NOPRINT) Y
# CONSTANT X1 X2
RESTRICT 2
# 2
# 1 1.4
# 2
# 1 1.4
DISPLAY %NDFTEST ABS(%CDSTAT-1.659264527015992)<=1.0E-10*1.66
* After AR1 (no least-squares fit) CREATE tests and replaces only.
AR1(RHO=0.5,NOPRINT) Y
# CONSTANT X1 X2
RESTRICT(CREATE) 1
# 2 3
# 1 2 0
DISPLAY ABS(%BETA(2)+2*%BETA(3))<=1.0E-12
