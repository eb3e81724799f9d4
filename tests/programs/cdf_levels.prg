* Significance levels of a statistic under the t, normal, chi-squared and F
* distributions. R 4.2.2: 2*pt(-2,10) 0.0733880348, 2*pnorm(-1.96) 0.0499957903,
* 1-pchisq(3.84,1) 0.0500435213, 1-pf(3.1,2,20) 0.0671872775, 2*pnorm(-1) 0.3173105079.
CDF TTEST 2.0 10
CDF TTEST -2.0 10
CDF(TITLE="Normal, two-tailed") NORMAL -1.96
CDF CHISQR 3.84 1
CDF FTEST 3.1 2 20
DISPLAY %CDSTAT %SIGNIF %NDFTEST
* A missing statistic counts as 0.
CDF CHISQR %NA 4
DISPLAY %CDSTAT %SIGNIF %NDFTEST
* NOPRINT sets the variables only.
CDF(NOPRINT) NORMAL 1.0
DISPLAY %SIGNIF
