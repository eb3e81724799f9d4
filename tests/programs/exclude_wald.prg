* EXCLUDE: the t and F forms and the chi-squared form of a Wald test that coefficients are zero.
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
LINREG Y
# CONSTANT X1 X2
EXCLUDE
# X2
* One coefficient: its t in the table, signed, and t squared as F.
DISPLAY ABS(%CDSTAT-(-5.4757467273523446)**2)<=1.0E-10*29.98 %NDFTEST
DISPLAY ABS(%SIGNIF-3.2203156929346874E-06)<=1.0E-9*3.22E-6 ABS(SQRT(%CDSTAT)-ABS(%TSTATS(3)))<=1.0E-12
EXCLUDE(FORM=CHI)
# X2
DISPLAY ABS(%SIGNIF-4.3567045637793456E-08)<=1.0E-9*4.36E-8
* Without SCALE the test is chi-squared too, with the same statistic.
EXCLUDE(NOSCALE,TITLE="Both slopes")
# X1 X2
DISPLAY %NDFTEST
EXCLUDE(ALL,NOPRINT)
DISPLAY %NDFTEST %CDSTAT>1.0
* A lag list: the regressors of a fit with lags, excluded by a TO range.
LINREG(NOPRINT) Y
# CONSTANT X1{0 TO 2} X2
EXCLUDE
# X1{1 TO 2}
