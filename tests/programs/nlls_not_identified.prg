* Coefficients that the data cannot identify at the estimates get NA for
* their standard error, t and significance, with a message, and the fit
* claims no convergence: C does not enter the formula at all (its
* derivative is 0 at every entry), and A and B enter only as their product.
ALLOCATE 8
SET X = T
SET Y = 2.0*EXP(0.3*X) + 0.1*(-1)^T
NONLIN A B C
FRML F1 Y = A*EXP(B*X) + 0*C
COMPUTE A = 1.0, B = 0.2, C = 5.0
NLLS(FRM=F1) Y
DISPLAY "CONVERGED" %CONVERGED "STDERRS" %STDERRS
NONLIN A B K
FRML F2 Y = A*B*EXP(K*X)
COMPUTE A = 1.0, B = 1.5, K = 0.2
NLLS(FRM=F2) Y
DISPLAY "CONVERGED" %CONVERGED "STDERRS" %STDERRS
