* Seemingly unrelated regressions: the demand and the supply of food in the
* US over 20 years (Kmenta's partly artificial data, systemfit's Kmenta),
* each equation by least squares and then both by feasible GLS with the
* covariance of their residuals. It reproduces these lines of R
* (systemfit):
*   km <- read.csv("data/kmenta.csv")
*   eqs <- list(demand = consump ~ price + income,
*               supply = consump ~ price + farmPrice + trend)
*   sur <- systemfit(eqs, "SUR", data = km, methodResidCov = "noDfCor")
*   summary(sur); logLik(sur)
* SUR divides the residual cross products by the number of observations,
* with no degrees-of-freedom correction: systemfit's methodResidCov =
* "noDfCor" (its default, "geomean", divides by sqrt((T-k1)(T-k2))). The
* coefficients' covariance is the GLS one with that Sigma, as systemfit's.
* (The price is endogenous in supply and demand, so that neither least
* squares nor SUR is consistent here; systemfit's own examples fit these
* equations by three-stage least squares. This one shows the estimator.)
ALLOCATE 20
OPEN DATA data/kmenta.csv
DATA(FORMAT=CDF,ORG=OBS) / CONSUMP PRICE INCOME FARMPRICE TREND
EQUATION DEMAND CONSUMP
# CONSTANT PRICE INCOME
EQUATION SUPPLY CONSUMP
# CONSTANT PRICE FARMPRICE TREND
* One card an equation. The coefficients are numbered across the system:
* the demand's 1 to 3, the supply's 4 to 7.
SUR 2
# DEMAND
# SUPPLY
DISPLAY "KEY d_price" *.############### %BETA(2)
DISPLAY "KEY d_se_price" *.############### %STDERRS(2)
DISPLAY "KEY s_farmprice" *.############### %BETA(6)
DISPLAY "KEY s_se_farmprice" *.############### %STDERRS(6)
DISPLAY "KEY sigma12" *.############### %SIGMA(1,2)
DISPLAY "KEY logl" *.############### %LOGL
DISPLAY "KEY sigma11" *.############### %SIGMA(1,1)
DISPLAY "KEY sigma22" *.############### %SIGMA(2,2)
* Iterating (ITERATIONS=) would take GLS again with the covariance of the
* GLS residuals until the coefficients settle. Not here: both equations
* explain the same series, and the iterations drive the residual
* covariance towards a singular one (correlation 0.98 after one pass); the
* program stops at singular normal equations, systemfit(..., maxiter =)
* at a singular Sigma.
