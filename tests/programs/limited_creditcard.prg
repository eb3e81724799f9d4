* Credit card applications (AER's CreditCard): every applicant with a
* positive expenditure holds a card, so the coefficient of EXPEND has no
* finite maximum (quasi-complete separation). Each binary fit warns naming
* EXPEND, does not converge and gives no standard errors; the coefficients
* it can estimate are R's. R 4.2.2's glm (make_tight_reference.R and its
* CSV) warns "fitted probabilities numerically 0 or 1 occurred" and, at its
* default criterion, claims convergence with a standard error of 2759 for
* EXPEND (5574 at epsilon 1e-14, where it does not converge).
ALLOCATE 1319
OPEN DATA creditcard.csv
DATA(FORMAT=CDF,ORG=OBS) / CARD REPORTS INCOME EXPEND
LGT CARD
# CONSTANT REPORTS INCOME EXPEND
DISPLAY "logit" %CONVERGED %STDERRS(4) ABS(%BETA(1)/(-1.8527967553131626)-1)<1.0E-7 $
  ABS(%BETA(2)/(-2.0655883239965469)-1)<1.0E-7 ABS(%BETA(3)/(-0.043257634738617427)-1)<1.0E-7
PRB(NOPRINT) CARD
# CONSTANT REPORTS INCOME EXPEND
DISPLAY "probit" %CONVERGED %STDERRS(4) ABS(%BETA(2)/(-0.92160369822001353)-1)<1.0E-7
DDV(DIST=LOGIT,NOPRINT) CARD
# CONSTANT REPORTS INCOME EXPEND
DISPLAY "binary logit" %CONVERGED %STDERRS(4)
* Without EXPEND the outcomes overlap: a plain fit.
LGT(NOPRINT) CARD
# CONSTANT REPORTS INCOME
DISPLAY "overlapping" %CONVERGED %STDERRS(3)>0
