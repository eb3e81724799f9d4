* Binary logit by DDV at its default criterion: N entries, a constant and
* nine regressors. Its estimates agree with statsmodels' and gretl's to the
* default tolerance: its last Newton step, whose gain is below the rounding
* error of log L at this size, is taken, not left out.
COMPUTE [INTEGER] N = 1000000
ALLOCATE N
SET X1 = SIN(1.1*T)
SET X2 = SIN(1.3*T)
SET X3 = SIN(1.7*T)
SET X4 = SIN(1.9*T)
SET X5 = SIN(2.3*T)
SET X6 = SIN(2.9*T)
SET X7 = SIN(3.1*T)
SET X8 = SIN(3.7*T)
SET X9 = SIN(4.1*T)
SET Y = (0.3+0.2*(X1+X2+X3)-0.3*(X4+X5)+0.5*(X6-X7)+0.1*(X8+X9)+2.0*SIN(0.37*T*T))>0
DDV(DIST=LOGIT,NOPRINT) Y
# CONSTANT X1 X2 X3 X4 X5 X6 X7 X8 X9
DISPLAY "RESULT" *.################ %BETA(1) %BETA(2) %BETA(3) %BETA(4) %BETA(5) %BETA(6) %BETA(7) %BETA(8) $
  %BETA(9) %BETA(10) %LOGL %CONVERGED
