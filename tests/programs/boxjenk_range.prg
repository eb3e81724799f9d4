* A range that starts where the data start is trimmed at its start by the
* differences and lags, as the default range is; only what is missing inside
* it is masked. R 4.2.2's arima on R's co2 (make_boxjenk_range_reference.R).
CALENDAR(M) 1959 1
ALLOCATE 1997:12
OPEN DATA co2.csv
DATA(FORMAT=CDF,ORG=OBS) / CO2
* The airline model: R's (0,0,1)(0,0,1) of the differenced series.
BOXJENK(DIFFS=1,SDIFFS=1,MA=1,SMA=1,MAXL,NOPRINT) CO2
COMPUTE L = %LOGL, B1 = %BETA(1), B2 = %BETA(2)
DISPLAY "default" %NOBS %LOGL ABS(%LOGL/(-86.0756472456036)-1)<=1.0E-9 $
  ABS(%BETA(1)/(-0.3500689753)-1)<=1.0E-5 ABS(%BETA(2)/(-0.8505460085)-1)<=1.0E-5
BOXJENK(DIFFS=1,SDIFFS=1,MA=1,SMA=1,MAXL) CO2 1959:1 1997:12
DISPLAY "given" %NOBS %NMISS %LOGL==L %BETA(1)==B1 %BETA(2)==B2
* Least squares: the AR presample comes off the given start (R's CSS).
BOXJENK(AR=1,MA=1,NOPRINT) CO2 1959:1 1997:12
DISPLAY "ARMA CSS" %NOBS ABS(%RSS/365.056879698825-1)<=1.0E-9 $
  ABS(%BETA(1)/1.0003226553-1)<=1.0E-7 ABS(%BETA(2)/0.6795928512-1)<=1.0E-5
* A start inside the data keeps its entries; a missing value inside the
* range is masked under the likelihood and refused by least squares.
BOXJENK(AR=1,MA=1,NOPRINT) CO2 1970:1 1997:12
DISPLAY "inside" %NOBS
SET CO2 1980:6 1980:6 = %NA
BOXJENK(AR=1,MA=1,MAXL,NOPRINT) CO2 1959:1 1997:12
DISPLAY "missing inside" %NOBS %NMISS
BOXJENK(AR=1,MA=1) CO2 1959:1 1997:12
