* Forecasts of a VAR(2) of quarterly growth rates (statsmodels' macrodata)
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
* Without a start the run stops with the error.
FORECAST(MODEL=VARM,RESULTS=FC)
