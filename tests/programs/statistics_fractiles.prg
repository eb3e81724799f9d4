* Moments, tests and fractiles of the squares 1..144; the values agree with
* R's e1071 skewness and kurtosis (type 2) and quantile (type 7).
ALLOCATE 12
SET X 1 12 = T*T
STATISTICS(FRACTILES) X
DISPLAY *.########## %MEAN %VARIANCE %SKEWNESS %KURTOSIS %JBSTAT %JBSIGNIF
DISPLAY *.########## %CDSTAT %SIGNIF %FRACT25 %FRACT75 %MEDIAN %FRACT99
DISPLAY %NOBS %NMISS %MINIMUM %MAXIMUM %FRACT01 %FRACT05 %FRACT10 %FRACT90 %FRACT95 %FRACT50
* A missing value and an SMPL: counted together in Skipped/Missing.
SET X 3 3 = %NA
SMPL(SERIES=T<>5)
STATISTICS(NOMOMENTS,FRACTILES) X
DISPLAY %NOBS %NMISS %MEDIAN
SMPL
* Two values: no skewness, kurtosis or Jarque-Bera; those variables keep
* their earlier values.
STATISTICS X 1 2
DISPLAY %NOBS %MEAN %VARIANCE %SKEWNESS %KURTOSIS
* A constant: the t-statistic and its level are missing.
SET C 1 6 = 4
STATISTICS C
DISPLAY %VARIANCE %CDSTAT %SIGNIF
* One value: every fractile is that value.
STATISTICS(NOPRINT,FRACTILES) X 4 4
DISPLAY %MINIMUM %FRACT01 %MEDIAN %MAXIMUM
* Without PRINT nothing is shown; SMP selects the entries.
STATISTICS(NOPRINT,SMP=X>100) X
DISPLAY %NOBS %MEAN
STATISTICS(NOPRINT,WINDOW="Squares") X 10 12
* TABLE with a title and a picture for the values.
TABLE(TITLE="Squares and a constant",PICTURE="*.##") / X C
