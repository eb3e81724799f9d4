* Robust, HAC and cluster standard errors of a regression with no
* regressors: the fit is reported, with no coefficients to give errors for.
ALLOCATE 20
SET Y 1 20 = 3 + 0.5*T + SIN(T)
LINREG(CLUSTER=FIX((T-1)/5)) Y
#
LINREG(LAGS=2) Y
#
LINREG(ROBUST,NOPRINT) Y
#
DISPLAY %NOBS %RSS
