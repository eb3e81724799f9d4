* Outcomes that a combination of the regressors predicts perfectly have no
* finite estimates: the fit stops with warning 1437 naming the regressor,
* %CONVERGED 0 and no standard errors. R 4.2.2's glm and statsmodels 0.13.5
* give the same verdict (make_separation_reference.R: glm does not converge
* and warns of fitted probabilities numerically 0 or 1; statsmodels raises
* PerfectSeparationError for the probit, its logit does not converge).
ALLOCATE 20
SET X = T
SET Y = %IF(T>10,1.0,0.0)
LGT Y
# CONSTANT X
DISPLAY "logit" %CONVERGED %STDERRS %TSTATS
PRB(NOPRINT) Y
# CONSTANT X
DISPLAY "probit" %CONVERGED %STDERRS
* The LR test counts the coefficients less the constant: 1 here, and 1 for
* the ordered fit of one regressor, which has none (its cut points carry
* the level).
DDV Y
# CONSTANT X
DISPLAY "binary" %CONVERGED %NDFTEST
DDV(TYPE=ORDERED) Y
# X
DISPLAY "ordered" %CONVERGED %NDFTEST %STDERRS
DDV(TYPE=ORDERED,DIST=EXTREME,NOPRINT) Y
# X
DISPLAY "ordered extreme" %CONVERGED %NDFTEST
SET M = %IF(X<=7,0.0,%IF(X<=14,1.0,2.0))
DDV(TYPE=MULTINOMIAL,NOPRINT) M
# CONSTANT X
DISPLAY "multinomial" %CONVERGED %NDFTEST %STDERRS(4)
* Quasi-complete: one more observation at X = 10 with Y = 1 is predicted
* with probability 1/2, the others perfectly.
ALLOCATE 21
SET X 21 21 = 10
SET Y 21 21 = 1
LGT(NOPRINT) Y
# CONSTANT X
DISPLAY "quasi logit" %CONVERGED %STDERRS
DDV(DIST=EXTREME,NOPRINT) Y
# CONSTANT X
DISPLAY "quasi extreme" %CONVERGED %STDERRS
* Outcomes that overlap are fitted as R finds the maximum, also with an
* outlier whose fitted probability is 1 to rounding.
SET W = Y
SET W 9 9 = 1
SET W 12 12 = 0
LGT(CVCRIT=1.0E-12,NOPRINT) W
# CONSTANT X
DISPLAY "control" %CONVERGED ABS(%BETA(1)/(-7.27735516209367)-1)<1.0E-9 ABS(%BETA(2)/0.72777806936428-1)<1.0E-9 $
  ABS(%STDERRS(1)/3.564215556408246-1)<1.0E-9 ABS(%STDERRS(2)/0.347534790560299-1)<1.0E-9 $
  ABS(%LOGL/(-5.19536243733197)-1)<1.0E-12
SET XO = X
SET XO 21 21 = 1.0E6
LGT(CVCRIT=1.0E-12,NOPRINT) W
# CONSTANT XO
DISPLAY "outlier" %CONVERGED ABS(%BETA(1)/(-7.806284319353366)-1)<1.0E-9 ABS(%BETA(2)/0.743455649462225-1)<1.0E-9 $
  ABS(%STDERRS(1)/3.856996727148359-1)<1.0E-9 ABS(%STDERRS(2)/0.358025695861339-1)<1.0E-9 $
  ABS(%LOGL/(-4.41038905080774)-1)<1.0E-12
* AER's MurderRates: every southern state executed (EXEC = 1 wherever
* SOUTH = 1); NONCAUC and the constant overlap. SOUTH alone separates, and
* it is the regressor named. glm reports convergence with standard errors of
* 2920 (logit) and 581 (probit) for SOUTH; gretl 2022c notes
* "Prob(EXEC = 1 | SOUTH = 1) = 1" and drops SOUTH
* (make_separation_reference.txt).
ALLOCATE 44
OPEN DATA murderrates.csv
DATA(FORMAT=CDF,ORG=OBS) / EXEC NONCAUC SOUTH
PRB EXEC
# CONSTANT NONCAUC SOUTH
DISPLAY "murder probit" %CONVERGED %STDERRS
LGT(NOPRINT) EXEC
# CONSTANT NONCAUC SOUTH
DISPLAY "murder logit" %CONVERGED %STDERRS
DDV(DIST=LOGIT,NOPRINT) EXEC
# CONSTANT NONCAUC SOUTH
DISPLAY "murder ddv" %CONVERGED %STDERRS(3)
* Ordered on the same data (the cut takes the constant's place).
DDV(TYPE=ORDERED,NOPRINT) EXEC
# NONCAUC SOUTH
DISPLAY "murder ordered" %CONVERGED %STDERRS(2)
* Without SOUTH the outcomes overlap: a maximum, as R finds it (and gretl,
* which drops SOUTH).
LGT(CVCRIT=1.0E-12,NOPRINT) EXEC
# CONSTANT NONCAUC
DISPLAY "murder overlap" %CONVERGED ABS(%BETA(1)/(-1.58801671771451)-1)<1.0E-9 ABS(%BETA(2)/80.34906682225318-1)<1.0E-9 $
  ABS(%STDERRS(1)/0.927885027053951-1)<1.0E-9 ABS(%STDERRS(2)/34.392824490948577-1)<1.0E-9 $
  ABS(%LOGL/(-12.4233487374775)-1)<1.0E-12
