* MCOV: long-run covariances of products with residuals; NOSQUARE; no LINREG(CMOM) from it.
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
LINREG(NOPRINT) Y / RES
# CONSTANT X1 X2
* n x meatHAC with the Bartlett weights of 2 lags (sandwich).
MCOV(LAGS=2,LWINDOW=BARTLETT,PRINT) / RES
# CONSTANT X1 X2
DISPLAY ABS(%CMOM(1,1)-23.30455806072159)<=1.0E-12*23.3 ABS(%CMOM(2,1)-20.440877947164999)<=1.0E-12*20.4 $
  ABS(%CMOM(3,3)-8.9128228682219444)<=1.0E-12*8.91 %NOBS
* Without LAGS: the heteroscedasticity-consistent sum of u^2 x x'.
MCOV / RES
# CONSTANT X1 X2
DISPLAY ABS(%CMOM(2,2)-34.364440903707901)<=1.0E-12*34.4
* Two residual series and three variables: a 6 x 6 matrix.
SET RES2 = RES*X4
MCOV(PRINT,MEAN=M) / RES RES2
# CONSTANT X1 X2
DISPLAY %NCMOM %CMOM(4,1)-%CMOM(1,4)
* NOSQUARE: the sum of u x x' with the first residual series.
MCOV(NOSQUARE) / RES
# CONSTANT X1 X2
DISPLAY ABS(%CMOM(2,2)+11.335393165032475)<=1.0E-12*11.3 ABS(%CMOM(3,3)+0.69532969180453508)<=1.0E-12
* The covariogram is not a cross-product matrix LINREG could use.
LINREG(CMOM) Y
# CONSTANT X1 X2
