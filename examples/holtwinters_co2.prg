* Holt-Winters: exponential smoothing with a linear trend and a seasonal,
* additive and multiplicative, of the CO2 concentration at Mauna Loa
* (monthly 1959 to 1997, R's co2), with a year of forecasts. The weights are
* HoltWinters(co2)'s estimates, rounded. It reproduces these lines of R:
*   y <- read.csv("data/co2.csv")$co2; n <- length(y); s <- 12
*   tau <- 0:(n - 1); ab <- coef(lm(y ~ tau))            # the start values
*   f <- tapply(y - ab[1] - ab[2] * tau, tau %% s, mean); f <- f - mean(f)
*   x <- ts(c(rep(y[1], s - 1), y), frequency = s)
*   hw <- HoltWinters(x, alpha = 0.5126, beta = 0.0094, gamma = 0.4729,
*                     l.start = y[1] - f[1], b.start = ab[2], s.start = c(f[-1], f[1]))
*   hw$SSE; hw$coefficients; predict(hw, 12)
* and the same with seasonal = "multiplicative", f the exponentiated,
* centred seasonal means of log(y / (ab[1] + ab[2] * tau)) and l.start =
* y[1] / f[1].
* ESMOOTH's recursions are HoltWinters's, its ALPHA, GAMMA and DELTA being
* HoltWinters's alpha, beta and gamma; the two differ in their start:
* HoltWinters starts from a decomposition of the first two years and its
* first prediction is of the 13th month, ESMOOTH from a regression on a
* trend over the whole sample, less the seasonal means of its residuals,
* and its first prediction is of the 2nd month. The R lines above give
* HoltWinters ESMOOTH's start (the s - 1 values put in front of y are never
* read: they only move y's first month to where HoltWinters starts).
CALENDAR(M) 1959 1
ALLOCATE 1998:12
OPEN DATA data/co2.csv
DATA(FORMAT=CDF,ORG=OBS) 1959:1 1997:12 CO2
ESMOOTH(TREND=LINEAR,SEASONAL=ADDITIVE,ALPHA=0.5126,GAMMA=0.0094,DELTA=0.4729,$
   SMOOTHED=LEVEL,FACTORS=SEAS,FITTED=FIT,FORECAST=FC,STEPS=12) CO2 1959:1 1997:12
PRINT 1997:1 1998:12 CO2 FIT LEVEL SEAS FC
DISPLAY "KEY add_rss" *.############### %RSS
DISPLAY "KEY add_fit_dec97" *.############### FIT(1997:12)
DISPLAY "KEY add_level_dec97" *.############### LEVEL(1997:12)
DISPLAY "KEY add_seasonal_dec97" *.############### SEAS(1997:12)
DISPLAY "KEY add_forecast_jan98" *.############### FC(1998:1)
DISPLAY "KEY add_forecast_dec98" *.############### FC(1998:12)
* The seasonal as factors: predictions (level + trend) x factor.
ESMOOTH(TREND=LINEAR,SEASONAL=MULTIPLICATIVE,ALPHA=0.5126,GAMMA=0.0094,DELTA=0.4729,$
   SMOOTHED=MLEVEL,FACTORS=MSEAS,FORECAST=MFC,STEPS=12) CO2 1959:1 1997:12
DISPLAY "KEY mul_rss" *.############### %RSS
DISPLAY "KEY mul_level_dec97" *.############### MLEVEL(1997:12)
DISPLAY "KEY mul_seasonal_dec97" *.############### MSEAS(1997:12)
DISPLAY "KEY mul_forecast_dec98" *.############### MFC(1998:12)
