* The figures of an estimation's standard output that docs/output.md
* explains, against R (make_output_reference.R writes the references into
* make_output_reference.csv: lm, summary, logLik, lmtest's dwtest, arima and
* Box.test; R 4.2.2, lmtest 0.9.40). Each DISPLAY prints 1 for a figure
* within its tolerance.
CALENDAR(Q) 1950 1
ALLOCATE 2000:4
OPEN DATA usmacro.csv
DATA(FORMAT=CDF,ORG=OBS) / CONSUMPTION DPI
SET DC = 100*LOG(CONSUMPTION/CONSUMPTION{1})
SET DY = 100*LOG(DPI/DPI{1})
* The range given holds two entries with a missing variable: Skipped/Missing 2.
LINREG DC 1950:1 2000:4
# CONSTANT DY DY{1}
DISPLAY "counts" %NOBS==202 %NMISS==2 %NDF==199
DISPLAY "fit" ABS(%RSQUARED/0.22483510696822601-1)<1.0E-10 ABS(%RBARSQ/0.21704450502820799-1)<1.0E-10 $
  ABS(%TRSQ/123.17241277083799-1)<1.0E-10 ABS(%TRSQUARED/(202*0.22483510696822601)-1)<1.0E-10
DISPLAY "dependent" ABS(%MEAN/0.87816571007873201-1)<1.0E-12 ABS(SQRT(%VARIANCE)/0.88639453784553401-1)<1.0E-12
DISPLAY "residuals" ABS(SQRT(%SEESQ)/0.78432418953082506-1)<1.0E-12 ABS(%RSS/122.417722422354-1)<1.0E-12
DISPLAY "F" ABS(%FSTAT/28.859786278300199-1)<1.0E-10 ABS(%FSIGNIF/9.8789888526857894e-12-1)<1.0E-6
DISPLAY "logL DW" ABS(%LOGL/(-236.04190048338299)-1)<1.0E-12 ABS(%DURBIN/2.4195050987942999-1)<1.0E-12
DISPLAY "table" ABS(%TSTATS(2)/6.9694193486108604-1)<1.0E-10
* The significance column: two-tailed t(n-k) after least squares.
DISPLAY "signif" ABS(%TTEST(%TSTATS(3),%NDF)/0.0135984349063263-1)<1.0E-8
* The airline model: the Ljung-Box Q of its residuals, 32 lags less the 2
* ARMA coefficients, is Box.test(fitdf = 2) of arima's; the R**2 lines
* describe the undifferenced series.
CALENDAR(M) 1949 1
ALLOCATE 1960:12
OPEN DATA airpassengers.csv
DATA(FORMAT=CDF,ORG=OBS) / PASSENGERS
SET LAP = LOG(PASSENGERS)
BOXJENK(DIFFS=1,SDIFFS=1,MA=1,SMA=1,MAXL,CVCRIT=1.0E-7,NOPRINT) LAP
DISPLAY "Q" %NDFQ %NARMA ABS(%QSTAT/30.033854094790101-1)<1.0E-6 ABS(%QSIGNIF/0.46392075529867499-1)<1.0E-6
DISPLAY "dependent" ABS(%MEAN/5.6129333152938896-1)<1.0E-12 ABS(SQRT(%VARIANCE)/0.39677945948197402-1)<1.0E-12
