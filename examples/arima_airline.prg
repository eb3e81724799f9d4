* The airline model: ARIMA(0,1,1)(0,1,1)12 of log airline passengers,
* 1949 to 1960 (R's AirPassengers), by exact maximum likelihood, with a
* year of forecasts and a graph saved as a PostScript file. It reproduces
* these lines of R:
*   x <- ts(log(read.csv("data/airpassengers.csv")$passengers), start = 1949, frequency = 12)
*   w <- diff(diff(x, 12))
*   m <- arima(w, c(0, 0, 1), list(order = c(0, 0, 1), period = 12), include.mean = FALSE,
*              method = "ML")
*   coef(m); sqrt(diag(vcov(m))); logLik(m)
*   predict(arima(x, c(0, 1, 1), list(order = c(0, 1, 1), period = 12),
*                 fixed = coef(m), transform.pars = FALSE), 12)
* MAXL's likelihood is that of the differenced series; arima() on x itself
* treats the first 13 entries as diffuse and differs slightly.
* Conventions (see docs/getting-started.md):
* - BOXJENK's default method, Gauss-Newton, takes its standard errors from
*   the derivatives' cross products; they are not arima()'s, which come from
*   the Hessian of the likelihood. METHOD=BFGS gives the Hessian's, scaled by
*   %SEESQ = RSS/(n-k): times sqrt(%NDF/%NOBS) they are arima()'s (%NDF and
*   %NOBS are INTEGERs: 1.0* makes the ratio REAL, not an integer quotient).
* - Forecast standard errors are scaled by %SEESQ too: times
*   sqrt(%NDF/%NOBS) they are predict()'s, which use the ML variance RSS/n.
CALENDAR(M) 1949 1
* Room for the forecasts: the workspace runs a year past the data.
ALLOCATE 1961:12
OPEN DATA data/airpassengers.csv
DATA(FORMAT=CDF,ORG=OBS) 1949:1 1960:12 PASSENGERS
SET LAP = LOG(PASSENGERS)
* Gauss-Newton takes its derivatives by forward differences (step 1.0E-6),
* which bounds how closely the coefficients can settle: CVCRIT=1.0E-7 is
* about the finest criterion it reaches here. A finer one ends in "NO
* CONVERGENCE ... POSSIBLY HAS STALLED" at these same figures; BFGS below
* reaches 1.0E-9.
BOXJENK(DIFFS=1,SDIFFS=1,MA=1,SMA=1,MAXL,CVCRIT=1.0E-7,DEFINE=AIRLINE) LAP
DISPLAY "KEY ma1" *.############### %BETA(1)
DISPLAY "KEY sma1" *.############### %BETA(2)
DISPLAY "KEY logl" *.############### %LOGL
* UFORECAST forecasts from the equation that DEFINE made: the model in
* levels, with the moving-average terms on the residuals.
UFORECAST(EQUATION=AIRLINE,STDERRS=FSE) FLAP 1961:1 1961:12
PRINT 1961:1 1961:12 FLAP FSE
DISPLAY "KEY forecast_dec" *.############### FLAP(1961:12)
DISPLAY "KEY forecast_se_dec" *.############### FSE(1961:12)*SQRT(%NDF/(1.0*%NOBS))
* The same model by BFGS, for standard errors from the Hessian.
BOXJENK(DIFFS=1,SDIFFS=1,MA=1,SMA=1,MAXL,METHOD=BFGS,CVCRIT=1.0E-9,NOPRINT) LAP
DISPLAY "KEY se_ma1" *.############### %STDERRS(1)*SQRT(%NDF/(1.0*%NOBS))
DISPLAY "KEY se_sma1" *.############### %STDERRS(2)*SQRT(%NDF/(1.0*%NOBS))
* The last six years and the forecast in passengers, saved as airline1.ps
* (GSA names the file, the * the graph's number). ENV GFO=KPX would save the
* graph file itself, which kpxtool exports to other formats.
SET FPASS 1961:1 1961:12 = EXP(FLAP)
ENV GFO=POR GSA="airline*.ps"
GRAPH(HEADER="Airline passengers and the forecast for 1961") 2
# PASSENGERS 1955:1 1960:12
# FPASS
