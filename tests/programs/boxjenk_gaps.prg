* Differences over data with gaps: every entry whose difference can be
* formed enters the likelihood, as it does when the differences are taken
* first. R's presidents has six quarters missing; reference values are R
* 4.2.2's arima of its differences, in boxjenk_gaps.files/reference.csv
* (make_boxjenk_gaps_reference.R). Standard errors under BFGS are R's
* times sqrt(n/(n-1)).
CALENDAR(Q) 1945 1
ALLOCATE 1974:4
OPEN DATA presidents.csv
DATA(FORMAT=CDF,ORG=OBS) / PRES
BOXJENK(DIFFS=1,MA=1,MAXL) PRES
DISPLAY "diff" %CONVERGED %NOBS ABS(%BETA(1)/(-0.19671513985652958)-1)<=1.0E-6 $
  ABS(%LOGL-(-402.4917087961249))<=1.0E-8
COMPUTE L = %LOGL, B = %BETA(1)
* The same model of the differences taken first.
SET DP = PRES-PRES{1}
BOXJENK(MA=1,MAXL,NOPRINT) DP
DISPLAY "differenced first" %NOBS ABS(%LOGL-L)<=1.0E-10 ABS(%BETA(1)-B)<=1.0E-10
BOXJENK(DIFFS=1,MA=1,MAXL,MET=BFG,NOPRINT) PRES
DISPLAY "diff BFGS" %CONVERGED ABS(%BETA(1)/(-0.19671513985652958)-1)<=1.0E-6 $
  ABS(%STDERRS(1)/(0.096368094404506777*SQRT(110.0/109))-1)<=1.0E-4 ABS(%LOGL-(-402.4917087961249))<=1.0E-8
* Seasonal differences.
BOXJENK(SDIFFS=1,SMA=1,MAXL,CVC=1.0E-9,NOPRINT) PRES
DISPLAY "sdiff" %CONVERGED %NOBS ABS(%BETA(1)/(-0.49800055914517016)-1)<=1.0E-6 $
  ABS(%LOGL-(-433.794345622344))<=1.0E-8
BOXJENK(SDIFFS=1,SMA=1,MAXL,MET=BFG,NOPRINT) PRES
DISPLAY "sdiff BFGS" %CONVERGED ABS(%BETA(1)/(-0.49800055914517016)-1)<=1.0E-5 $
  ABS(%STDERRS(1)/(0.14571706662393116*SQRT(105.0/104))-1)<=1.0E-4 ABS(%LOGL-(-433.794345622344))<=1.0E-8
* Both: the seasonal factor ends on the unit circle.
BOXJENK(DIFFS=1,SDIFFS=1,MA=1,SMA=1,MAXL,NOPRINT) PRES
DISPLAY "both" %CONVERGED %NOBS ABS(%BETA(1)/(-0.20214325586970758)-1)<=1.0E-4 ABS(%BETA(2)+1)<=1.0E-4 $
  ABS(%LOGL-(-364.30089065897903))<=1.0E-8
* An entry the sample leaves out is missing before differencing: entry 50
* takes the difference at 51 with it.
BOXJENK(DIFFS=1,MA=1,MAXL,SMPL=T<>50,NOPRINT) PRES
DISPLAY "SMPL" %CONVERGED %NOBS ABS(%BETA(1)/(-0.19145671835372255)-1)<=1.0E-5 $
  ABS(%LOGL-(-394.68554734442347))<=1.0E-8
