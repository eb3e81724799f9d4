* Consumption growth on income growth, US quarterly data 1950 to 2000
* (AER's USMacroG), with Newey-West (HAC) standard errors. It reproduces
* these lines of R (sandwich):
*   macro <- read.csv("data/usmacro.csv")
*   dc <- 100*diff(log(macro$consumption)); dy <- 100*diff(log(macro$dpi))
*   n <- length(dc)
*   m <- lm(dc[-1] ~ dy[-1] + dc[-n])
*   sqrt(diag(NeweyWest(m, lag = 4, prewhite = FALSE, adjust = FALSE)))
* LAGS=4 with the Newey-West (Bartlett) window weighs lag j by 1-j/5 and has
* no small-sample factor, as NeweyWest's default (adjust = FALSE); the
* adjusted form, NeweyWest(..., adjust = TRUE), is the same times n/(n-k),
* computed below from %XX.
*
* The calendar comes first: DATA puts the file's rows on its entries in
* order, from 1950:1. (The file's date column is its second one, behind the
* row names, so it is not taken as the rows' dates; it is not read.)
CALENDAR(Q) 1950 1
ALLOCATE 2000:4
OPEN DATA data/usmacro.csv
DATA(FORMAT=CDF,ORG=OBS) / CONSUMPTION DPI
SET DC = 100*LOG(CONSUMPTION/CONSUMPTION{1})
SET DY = 100*LOG(DPI/DPI{1})
* The lag DC{1} costs a second entry: the fit runs from 1950:3.
LINREG(LAGS=4,LWINDOW=NEWEYWEST) DC
# CONSTANT DY DC{1}
DISPLAY "KEY b_dy" *.############### %BETA(2)
DISPLAY "KEY hac_dy" *.############### %STDERRS(2)
DISPLAY "KEY hac_lag" *.############### %STDERRS(3)
DISPLAY "KEY hac_adjusted_dy" *.############### SQRT(%XX(2,2)*%NOBS/%NDF)
DISPLAY "KEY nobs" %NOBS
