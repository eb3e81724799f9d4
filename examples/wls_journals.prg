* Weighted least squares: the demand for economics journals, log
* subscriptions on the log price per citation (180 journals in 2000, AER's
* Journals), with the error variance taken proportional to the squared
* price per citation, and then by feasible GLS with the variance function
* estimated from the least-squares residuals (as in Kleiber and Zeileis,
* Applied Econometrics with R). It reproduces these lines of R:
*   j <- read.csv("data/journals.csv"); j$citeprice <- j$price / j$citations
*   wls <- lm(log(subs) ~ log(citeprice), j, weights = 1 / citeprice^2)
*   summary(wls); logLik(wls)
*   ols <- lm(log(subs) ~ log(citeprice), j)
*   aux <- lm(log(residuals(ols)^2) ~ log(citeprice), j)
*   fgls <- lm(log(subs) ~ log(citeprice), j, weights = 1 / exp(fitted(aux)))
* SPREAD= gives the variance of each entry up to a factor, so the weights
* are its reciprocals: SPREAD=CITEPRICE**2 is weights = 1/citeprice^2. The
* R-squared, F and log likelihood are those of the weighted regression, as
* summary() and logLik() give them.
ALLOCATE 180
OPEN DATA data/journals.csv
DATA(FORMAT=CDF,ORG=OBS) / SUBS PRICE CITATIONS
SET CITEPRICE = PRICE/CITATIONS
SET LSUBS = LOG(SUBS)
SET LCITEPRICE = LOG(CITEPRICE)
LINREG(SPREAD=CITEPRICE**2) LSUBS
# CONSTANT LCITEPRICE
DISPLAY "KEY wls_slope" *.############### %BETA(2)
DISPLAY "KEY wls_se_slope" *.############### %STDERRS(2)
DISPLAY "KEY wls_rsquared" *.############### %RSQUARED
DISPLAY "KEY wls_sigma" *.############### SQRT(%SEESQ)
DISPLAY "KEY wls_logl" *.############### %LOGL
* Feasible GLS: least squares, the log squared residuals on the regressor,
* and the exponential of that fit as the spread.
LINREG(NOPRINT) LSUBS / U
# CONSTANT LCITEPRICE
SET LOGU2 = LOG(U**2)
LINREG LOGU2
# CONSTANT LCITEPRICE
DISPLAY "KEY aux_slope" *.############### %BETA(2)
SET VARFIT = EXP(%BETA(1)+%BETA(2)*LCITEPRICE)
LINREG(SPREAD=VARFIT) LSUBS
# CONSTANT LCITEPRICE
DISPLAY "KEY fgls_slope" *.############### %BETA(2)
DISPLAY "KEY fgls_se_slope" *.############### %STDERRS(2)
