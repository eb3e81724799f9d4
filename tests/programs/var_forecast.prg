* Forecasts and shock analysis of a VAR(2) of quarterly growth rates
* (statsmodels' macrodata)
* against statsmodels' VAR forecast, ma_rep with sigma_u_mle and fitted
* values (tests/timeseries/data/make_forecast_reference.py,
* forecast_reference_py.txt).
CALENDAR(Q) 1959 1
ALLOCATE 2011:3
OPEN DATA macrodata.csv
DATA(FORMAT=CDF,ORG=OBS) 1959:1 2009:3
SET DGDP 1959:2 2009:3 = 400*LOG(REALGDP/REALGDP{1})
SET DCONS 1959:2 2009:3 = 400*LOG(REALCONS/REALCONS{1})
SET DINV 1959:2 2009:3 = 400*LOG(REALINV/REALINV{1})
SYSTEM(MODEL=VARM)
VARIABLES DGDP DCONS DINV
LAGS 1 2
DET CONSTANT
END(SYSTEM)
ESTIMATE(NOPRINT) 1959:4 2009:3
DECLARE VECTOR[SERIES] FC SE ST SER SK
FORECAST(MODEL=VARM,FROM=2009:4,STEPS=8,RESULTS=FC,STDERRS=SE)
* Step 1 (2009:4) and step 8 (2011:3): forecast_step1 and 8, stderr_step1 and 8.
PRINT(PICTURE="*.###########") 2009:4 2011:3 FC SE
* Static one-step forecasts are the fitted values, the errors the residuals
* (static_2009q3, static_error_2009q3).
FORECAST(MODEL=VARM,STATIC,FROM=2005:1,TO=2009:3,RESULTS=ST,ERRORS=SER)
PRINT(PICTURE="*.###########") 2009:2 2009:3 ST SER
* SKIP leaves the leading entries alone.
FORECAST(MODEL=VARM,FROM=2009:4,STEPS=4,SKIP=2,RESULTS=SK)
PRINT 2009:4 2010:3 SK
* Shock analysis: responses, variance shares, historical decomposition,
* one-step forecasts, Theil statistics, simulation and a single equation.
DECLARE RECTANGULAR[SERIES] IR STP HD
DECLARE VECTOR[RECTANGULAR] SH
DECLARE VECTOR[SERIES] ESE SIM
* Orthogonalised responses: IR(e,s) is equation e's response to shock s
* (orth_ma_rep with P = chol(sigma_u_mle)).
IMPULSE(MODEL=VARM,STEPS=24,RESULTS=IR,NOPRINT)
PRINT(PICTURE="*.###############") 1 8 IR
* Variance shares of DGDP (fevd) and the standard errors, the same as
* FORECAST's.
ERRORS(MODEL=VARM,STEPS=8,SAVE=SH,STDERRS=ESE,NOPRINT)
DISPLAY *.############### SH(1)
PRINT(PICTURE="*.###############") 2009:4 2011:3 SE
PRINT(PICTURE="*.###############") 1 8 ESE
* The printed tables: responses over four steps, the decomposition over three.
IMPULSE(MODEL=VARM,STEPS=4)
ERRORS(MODEL=VARM,STEPS=3)
* The base forecast from 2007:4 and the three components add up to the data.
HISTORY(MODEL=VARM,FROM=2008:1,TO=2009:3,RESULTS=HD)
PRINT(PICTURE="*.###############") 2009:3 2009:3 HD
* The printed decomposition of the last three quarters.
HISTORY(MODEL=VARM,FROM=2009:1,TO=2009:3,PRINT)
* One-step forecasts and errors are the fitted values and the residuals.
STEPS(MODEL=VARM,FROM=2005:1,TO=2009:3,RESULTS=STP)
PRINT(PICTURE="*.###############") 2009:3 2009:3 STP
* Theil statistics of 8 origins from 2007:1, 4 steps, data to 2009:3.
THEIL(SETUP,MODEL=VARM,STEPS=4,EST=8,TO=2009:3)
THEIL(FROM=2007:1)
THEIL(DUMP)
DISPLAY *.############### %THEIL(1)
* Draws with a zero covariance give the dynamic forecast.
DECLARE SYMMETRIC ZERO(3,3)
COMPUTE ZERO=%CONST(0.0)
SIMULATE(MODEL=VARM,FROM=2009:4,STEPS=8,CV=ZERO,RESULTS=SIM)
PRINT(PICTURE="*.###############") 2009:4 2010:1 SIM FC
* One equation: an AR(2) of DGDP with psi-weight standard errors.
LINREG(DEFINE=EQG,NOPRINT) DGDP 1959:4 2009:3
# CONSTANT DGDP{1 2}
UFORECAST(EQUATION=EQG,FROM=2009:4,STEPS=8,STDERRS=USE,PRINT) UFC
PRINT(PICTURE="*.###############") 2009:4 2011:3 UFC USE
* The start follows the last regression; without an end the run stops with
* the error.
FORECAST(MODEL=VARM,RESULTS=FC)
