* TEST: coefficients against given values, from a vector, against zero, with given estimates, after a robust fit, in a procedure.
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
TEST
# 2 3
# 1.4 -0.6
DISPLAY ABS(%CDSTAT-2.1156093806308993)<=1.0E-10*2.12 ABS(%SIGNIF-0.13491110709346701)<=1.0E-10*0.135
TEST(FORM=CHI)
# 2 3
# 1.4 -0.6
DISPLAY ABS(%CDSTAT-4.2312187612617986)<=1.0E-10*4.23 ABS(%SIGNIF-0.1205598003567835)<=1.0E-10*0.121
* A value that is missing leaves its coefficient out: X2 = -0.6 alone.
DECLARE VECTOR H(3)
COMPUTE H = ||1.0,%NA,-0.6||
TEST(VECTOR=H)
# 2 3
DISPLAY %NDFTEST ABS(SQRT(%CDSTAT)-1.6390558267376292)<=1.0E-10*1.64
* ZERO: the coefficients are tested against zero, as EXCLUDE does.
TEST(ZERO)
# 3
DISPLAY ABS(%CDSTAT-(-5.4757467273523446)**2)<=1.0E-10*29.98
* Given coefficients and covariance instead of the last regression's.
DECLARE VECTOR B0(3)
DECLARE SYMMETRIC V0(3,3)
COMPUTE B0 = ||0.0,2.0,1.0||
COMPUTE V0(1,1) = 1.0, V0(2,1) = 0.0, V0(2,2) = 1.0, V0(3,1) = 0.0, V0(3,2) = 0.0, V0(3,3) = 1.0
TEST(COEFFS=B0,COVMAT=V0,FORM=CHI)
# 2 3
# 1.0 1.0
* The statistic is in the stored covariance's metric: 1 + 0 over seesq.
DISPLAY ABS(%CDSTAT*%SEESQ-1.0)<=1.0E-12
* With HC0 standard errors the test is chi-squared by the robust covariance.
LINREG(ROBUST,NOPRINT) Y
# CONSTANT X1 X2
TEST
# 2 3
# 1.4 -0.6
DISPLAY ABS(%CDSTAT-7.0927183906018154)<=1.0E-10*7.09
* A procedure that tests each slope against zero, as a user writes it.
PROCEDURE SLOPES
  DECLARE INTEGER K
  DO K=2,3
    TEST(ZERO,NOPRINT)
    # K
    DISPLAY K %CDSTAT
  END DO K
END SLOPES
LINREG(NOPRINT) Y
# CONSTANT X1 X2
@SLOPES
