* A VAR(2) of US inflation and unemployment, quarterly 1950 to 2000 (AER's
* USMacroG), with Granger-causality F tests and orthogonalised impulse
* responses. It reproduces these lines of R:
*   macro <- read.csv("data/usmacro.csv")
*   y <- na.omit(macro[, c("inflation", "unemp")]); n <- nrow(y)
*   X <- cbind(y[2:(n-1), ], y[1:(n-2), ])             # lags 1 and 2
*   e1 <- lm(y$inflation[3:n] ~ ., data = X)            # one lm per equation
*   anova(lm(y$inflation[3:n] ~ X[, 1] + X[, 3]), e1)   # unemployment does not
*                                                       # Granger-cause inflation
*   Sigma <- crossprod(residuals of both) / (n-2)       # ML: divided by T
*   responses: the VAR's moving-average weights times t(chol(Sigma))
* vars::irf() would give the same responses from the covariance divided by
* T-k instead of T (k = 5 coefficients an equation): times sqrt(T/(T-k)).
CALENDAR(Q) 1950 1
ALLOCATE 2000:4
OPEN DATA data/usmacro.csv
DATA(FORMAT=CDF,ORG=OBS) / INFLATION UNEMP
* INFLATION is NA in 1950:1 (the file says NA): estimation starts after it.
SYSTEM 1 TO 2
VARIABLES INFLATION UNEMP
LAGS 1 2
DET CONSTANT
END(SYSTEM)
ESTIMATE(CVOUT=SIGMA)
DISPLAY "KEY sigma11" *.############### SIGMA(1,1)
DISPLAY "KEY sigma21" *.############### SIGMA(2,1)
DISPLAY "KEY logl" *.############### %LOGL
* Granger causality, one equation at a time by least squares: the lags of
* the other variable excluded, an F test.
LINREG(NOPRINT) INFLATION 1950:4 2000:4
# INFLATION{1 2} UNEMP{1 2} CONSTANT
EXCLUDE
# UNEMP{1 2}
DISPLAY "KEY granger_u_to_pi" *.############### %CDSTAT
LINREG(NOPRINT) UNEMP 1950:4 2000:4
# INFLATION{1 2} UNEMP{1 2} CONSTANT
EXCLUDE
# INFLATION{1 2}
DISPLAY "KEY granger_pi_to_u" *.############### %CDSTAT
* Responses over 12 quarters to one-standard-deviation orthogonalised shocks
* (Cholesky factor of SIGMA, inflation first). IR(i,j) is the series of the
* responses of variable i to shock j, entries 1 to 12 (entry 1 = impact);
* %SERIESENTRY(series, entry) reads one value of such a series.
DECLARE RECTANGULAR[SERIES] IR
IMPULSE(CV=SIGMA,RESULTS=IR) 2 12
# 1
# 2
DISPLAY "KEY irf_u_to_pi_4" *.############### %SERIESENTRY(IR(1,2),4)
DISPLAY "KEY irf_pi_to_u_8" *.############### %SERIESENTRY(IR(2,1),8)
DISPLAY "KEY irf_pi_to_pi_12" *.############### %SERIESENTRY(IR(1,1),12)
