* SUMMARIZE: linear combinations and, by the delta method, functions of the coefficients.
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
SUMMARIZE
# X1 X2
DISPLAY ABS(%SUMLC-0.69755627514876339)<=1.0E-10*0.698 ABS(SQRT(%VARLC)-0.19412417090993853)<=1.0E-10*0.194
DISPLAY ABS(%CDSTAT-3.5933509561382024)<=1.0E-10*3.59
* A function of the coefficients by the delta method (car::deltaMethod).
SUMMARIZE %BETA(2)/%BETA(3)
DISPLAY ABS(%SUMLC-(-1.8145944735297665))<=1.0E-10*1.81 ABS(SQRT(%VARLC)-0.35594749959036742)<=1.0E-10*0.356
* One coefficient: its value, standard error and t in the table.
SUMMARIZE(NOPRINT)
# X2
DISPLAY %SUMLC-%BETA(3) SQRT(%VARLC)-%STDERRS(3) %CDSTAT-%TSTATS(3)
* Weights from a vector, a given value, every coefficient.
DECLARE VECTOR W(3)
COMPUTE W = ||0.0,1.0,-1.0||
SUMMARIZE(VECTOR=W,TITLE="Slope difference")
SUMMARIZE(VALUE=1.0)
# X1
SUMMARIZE(ALL)
* With the asymptotic form the level is the normal one.
SUMMARIZE(FORM=CHI)
# X1 X2
DISPLAY ABS(%SIGNIF-%CHISQR(3.5933509561382024**2,1))<=1.0E-12
* In a procedure, the coefficient chosen by its parameter.
PROCEDURE RATIO K
  TYPE INTEGER K
  SUMMARIZE(NOPRINT) %BETA(K)/%BETA(3)
  DISPLAY K ABS(SQRT(%VARLC)-0.35594749959036742)<=1.0E-10*0.356
END RATIO
@RATIO 2
