* Demand for cigarettes by two-stage least squares: the price is endogenous
* and is instrumented by the sales tax and the cigarette-specific tax (48 US
* states in 1995, AER's CigarettesSW, as in Stock and Watson). It reproduces
* these lines of R (AER):
*   cig <- subset(read.csv("data/cigarettes.csv"), year == 1995)
*   cig <- transform(cig, rprice = price/cpi, rincome = income/population/cpi,
*                    tdiff = (taxs - tax)/cpi, rtax = tax/cpi)
*   first <- lm(log(rprice) ~ log(rincome) + tdiff + rtax, cig)
*   anova(lm(log(rprice) ~ log(rincome), cig), first)       # first-stage F
*   iv <- ivreg(log(packs) ~ log(rprice) + log(rincome) |
*               log(rincome) + tdiff + rtax, data = cig)
*   summary(iv, diagnostics = TRUE)
* The year column is a factor that write.csv quotes ("1995"): a quoted number
* reads as a number. The state column (text) is not read.
ALLOCATE 96
OPEN DATA data/cigarettes.csv
DATA(FORMAT=CDF,ORG=OBS) / YEAR CPI POPULATION PACKS INCOME TAX PRICE TAXS
SET LPACKS = LOG(PACKS)
SET LRPRICE = LOG(PRICE/CPI)
SET LRINCOME = LOG(INCOME/POPULATION/CPI)
SET TDIFF = (TAXS-TAX)/CPI
SET RTAX = TAX/CPI
* Only the 48 rows of 1995: the sample stays in force until SMPL is cleared.
SMPL(SERIES=YEAR==1995)
* The first stage and the F test that both instruments are irrelevant.
LINREG LRPRICE
# CONSTANT LRINCOME TDIFF RTAX
EXCLUDE
# TDIFF RTAX
DISPLAY "KEY first_f" *.############### %CDSTAT
* The second stage: INSTRUMENTS names the instrument list that LINREG(INST)
* uses, the constant and the exogenous regressor included.
INSTRUMENTS CONSTANT LRINCOME TDIFF RTAX
LINREG(INST) LPACKS
# CONSTANT LRPRICE LRINCOME
DISPLAY "KEY b_price" *.############### %BETA(2)
DISPLAY "KEY se_price" *.############### %STDERRS(2)
DISPLAY "KEY b_income" *.############### %BETA(3)
DISPLAY "KEY se_income" *.############### %STDERRS(3)
* The J statistic printed is (n-k) times the R-squared of the residuals on the
* instruments (uZWZu over the residual variance with n-k degrees of freedom);
* ivreg's Sargan statistic is n R^2, so it is J times n/(n-k).
DISPLAY "KEY j_stat" *.############### %JSTAT
DISPLAY "KEY sargan" *.############### %JSTAT*%NOBS/%NDF
CDF CHISQR %JSTAT*%NOBS/%NDF %NDFJ
DISPLAY "KEY sargan_p" *.############### %SIGNIF
SMPL
