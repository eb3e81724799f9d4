* GARCH(1,1) of the daily percentage changes of the Deutschmark/Pound rate
* (1984 to 1991, 1974 days, fGarch's dem2gbp), by maximum likelihood with
* normal errors, the mean taken out first. It reproduces these lines of R:
*   x <- read.csv("data/dem2gbp.csv")$DEM2GBP; x <- x - mean(x)
*   f <- garchFit(~ garch(1, 1), data = x, include.mean = FALSE, hessian = "rcd")
*   coef(f); -f@fit$llh; f@fit$se.coef
* The conventions that must agree: both programs start the variance
* recursion with the sample variance for the presample variance and squared
* residual, and sum the log densities over every day. GARCH's S is the
* variance about the sample mean, fixed before estimation; garchFit's is
* mean((x - mu)^2) at the current mean mu, so with a mean in the model the
* two likelihoods differ slightly: with the mean taken out first (NOMEAN,
* include.mean = FALSE) they are the same function.
* garchFit's standard errors with its default Hessian (hessian = "ropt",
* optim's, whose steps are coarse for omega, about 0.01) are 0.5% off the
* second derivatives; hessian = "rcd" takes finer central differences and
* agrees with the program's to 3e-5.
ALLOCATE 1974
OPEN DATA data/dem2gbp.csv
DATA(FORMAT=CDF,ORG=OBS) / DEM2GBP
STATISTICS(NOPRINT) DEM2GBP
SET R = DEM2GBP - %MEAN
* A finer criterion than the default 1.0E-5, for coefficients to 1e-5.
GARCH(NOMEAN,CVCRIT=1.0E-9,HSERIES=H) / R
DISPLAY "KEY omega" *.############### %BETA(1)
DISPLAY "KEY alpha" *.############### %BETA(2)
DISPLAY "KEY beta" *.############### %BETA(3)
DISPLAY "KEY logl" *.############### %LOGL
DISPLAY "KEY se_omega" *.############### %STDERRS(1)
DISPLAY "KEY se_alpha" *.############### %STDERRS(2)
DISPLAY "KEY se_beta" *.############### %STDERRS(3)
* The conditional variance of the last day.
DISPLAY "KEY h_last" *.############### H(1974)
* BHHH's covariance is the inverse of the outer product of the days'
* gradients (R: the same product from central differences of the days'
* log densities, at garchFit's estimates).
GARCH(NOMEAN,METHOD=BHHH,CVCRIT=1.0E-9) / R
DISPLAY "KEY opg_se_alpha" *.############### %STDERRS(2)
DISPLAY "KEY opg_se_beta" *.############### %STDERRS(3)
