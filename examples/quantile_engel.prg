* Quantile regression: Engel's data on food expenditure and income of 235
* Belgian working-class households in 1857 (quantreg's engel), at the
* median and the quartiles. It reproduces these lines of R (quantreg):
*   engel <- read.csv("data/engel.csv")
*   rq(foodexp ~ income, tau = c(0.25, 0.5, 0.75), data = engel)
*   sum(abs(residuals(rq(foodexp ~ income, tau = 0.5, data = engel))))
* The coefficients solve the same linear program: they agree to rounding.
* The standard errors are RREG's own: q(1-q)/f^2 (X'X)^-1, with f the
* Gaussian-kernel density of the residuals at their q-quantile (bandwidth
* 0.5 IQR N^-1/3, the n zero residuals of the basic observations left
* out), which make_reference.R computes from rq's residuals. They are none
* of summary.rq's (se = "iid" estimates f by a difference quotient of the
* residual quantiles, se = "nid" and "ker" are sandwiches).
ALLOCATE 235
OPEN DATA data/engel.csv
DATA(FORMAT=CDF,ORG=OBS) / INCOME FOODEXP
* Least absolute deviations first: the median regression, whose function
* value is the sum of absolute residuals.
RREG FOODEXP
# CONSTANT INCOME
DISPLAY "KEY lad_sum_abs" *.############### %FUNCVAL
DISPLAY "KEY q50_const" *.############### %BETA(1)
DISPLAY "KEY q50_income" *.############### %BETA(2)
DISPLAY "KEY q50_se_income" *.############### %STDERRS(2)
DISPLAY "KEY q50_bandwidth" *.############### %EBW
RREG(METHOD=QUANTILE,QUANTILE=0.25) FOODEXP
# CONSTANT INCOME
DISPLAY "KEY q25_income" *.############### %BETA(2)
DISPLAY "KEY q25_se_income" *.############### %STDERRS(2)
RREG(METHOD=QUANTILE,QUANTILE=0.75) FOODEXP
# CONSTANT INCOME
DISPLAY "KEY q75_income" *.############### %BETA(2)
DISPLAY "KEY q75_se_income" *.############### %STDERRS(2)
* The check function's value at q = 0.75: sum of 0.75 u for u >= 0 and
* -0.25 u for u < 0.
DISPLAY "KEY q75_rho" *.############### %FUNCVAL
