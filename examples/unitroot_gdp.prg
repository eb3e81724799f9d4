* Is US real GDP (log, quarterly 1950 to 2000, AER's USMacroG) trend
* stationary? An augmented Dickey-Fuller regression with a constant, a trend
* and four lagged differences. It reproduces these lines of R (urca):
*   macro <- read.csv("data/usmacro.csv")
*   adf <- ur.df(log(macro$gdp), type = "trend", lags = 4)
*   summary(adf)      # tau3 = the t statistic of the lagged level
* The statistic is compared with the Dickey-Fuller critical values (about
* -3.43 at 5% for this case), not with the t table: the significance level
* the coefficient table prints for it does not apply.
CALENDAR(Q) 1950 1
ALLOCATE 2000:4
OPEN DATA data/usmacro.csv
DATA(FORMAT=CDF,ORG=OBS) / GDP
SET LGDP = LOG(GDP)
SET DLGDP = LGDP - LGDP{1}
SET TREND = T
* ur.df counts the trend from 1 at the first entry of the regression; any
* linear trend gives the same tau.
LINREG DLGDP
# CONSTANT LGDP{1} TREND DLGDP{1 TO 4}
DISPLAY "KEY tau3" *.############### %TSTATS(2)
DISPLAY "KEY gamma" *.############### %BETA(2)
DISPLAY "KEY nobs" %NOBS
* phi3 (no trend and a unit root) is an F statistic of the same regression,
* again compared with its own tables (about 6.49 at 5%).
EXCLUDE
# LGDP{1} TREND
DISPLAY "KEY phi3" *.############### %CDSTAT
