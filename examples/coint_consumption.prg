* Engle-Granger: are log consumption and log disposable income of the US
* (quarterly 1950 to 2000, AER's USMacroG) cointegrated? The static
* regression, then a Dickey-Fuller regression on its residuals without a
* constant, and an error-correction model. It reproduces these lines of R:
*   macro <- read.csv("data/usmacro.csv")
*   lc <- log(macro$consumption); ly <- log(macro$dpi)
*   static <- lm(lc ~ ly); u <- residuals(static)
*   summary(ur.df(u, type = "none", lags = 1))   # urca: t of the lagged level
*   n <- length(lc)
*   ecm <- lm(diff(lc)[-1] ~ diff(ly)[-1] + u[2:(n-1)] + diff(lc)[-(n-1)])
* The residual-based statistic is compared with the Engle-Granger (or
* MacKinnon) critical values, about -3.34 at 5% for two variables.
CALENDAR(Q) 1950 1
ALLOCATE 2000:4
OPEN DATA data/usmacro.csv
DATA(FORMAT=CDF,ORG=OBS) / CONSUMPTION DPI
SET LC = LOG(CONSUMPTION)
SET LY = LOG(DPI)
* The fourth parameter of LINREG names a series for the residuals.
LINREG LC / U
# CONSTANT LY
DISPLAY "KEY static_slope" *.############### %BETA(2)
SET DU = U - U{1}
LINREG DU
# U{1} DU{1}
DISPLAY "KEY eg_tau" *.############### %TSTATS(1)
SET DLC = LC - LC{1}
SET DLY = LY - LY{1}
LINREG DLC
# CONSTANT DLY U{1} DLC{1}
DISPLAY "KEY ecm_adjust" *.############### %BETA(3)
DISPLAY "KEY ecm_se_adjust" *.############### %STDERRS(3)
