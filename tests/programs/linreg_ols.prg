* Least squares on 20 entries; reference values from R's lm
* (tests/estimation/data/make_linreg_reference.R).
ALLOCATE 20
SET X 1 20 = T
SET Y 1 20 = 3 + 0.5*T + SIN(T)
DECLARE EQUATION EQ
DECLARE FRML FIT
LINREG(VCV,DEFINE=EQ,FRML=FIT) Y 1 20 RES COEFS
# CONSTANT X
DISPLAY ABS(%BETA(1)-3.173523488085868)<=1.0E-10*3.173523488085868 ABS(%BETA(2)-0.48822739106048751)<=1.0E-10*0.48822739106048751
DISPLAY ABS(%STDERRS(1)-0.34891674481467227)<=1.0E-10*0.34891674481467227 ABS(%STDERRS(2)-0.029127007093835963)<=1.0E-10*0.029127007093835963
DISPLAY ABS(%RSS-10.155139030665115)<=1.0E-10*10.155139030665115 ABS(%LOGL+21.601246786521926)<=1.0E-10*21.601246786521926
* %XX is the unscaled matrix; the printed one is scaled by %SEESQ.
DISPLAY ABS(%XX(1,1)*%SEESQ-%STDERRS(1)**2)<=1.0E-12 %TSTATS(2) %NOBS %NDF %NREG %NFREE %NMISS
DISPLAY %RSQUARED %RBARSQ %FSTAT %DURBIN %MEAN
* The residuals, the coefficients as a series, the equation and the formula.
DISPLAY RES(1) RES(20) %RESIDS(20) COEFS(1) COEFS(2)
SET FITTED 1 20 = FIT(T)
DISPLAY FITTED(20)-(Y(20)-RES(20))
* The equation defined above gives the regressors and the dependent variable again.
LINREG(EQUATION=EQ,NOPRINT)
DISPLAY %NREG ABS(%BETA(2)-0.48822739106048751)<=1.0E-10*0.48822739106048751
* A regression without a constant prints no F line and leaves %FSTAT alone.
COMPUTE %FSTAT = -1.0
LINREG Y 1 20
# X
DISPLAY %FSTAT
* SMPL excludes entries; the table counts them as skipped.
LINREG(SMPL=T<>5.AND.T<>6) Y 1 20
# CONSTANT X
* Without SCALE: normal significance levels, no F, unit-variance likelihood.
LINREG(NOSCALE) Y 1 20
# CONSTANT X{1}
