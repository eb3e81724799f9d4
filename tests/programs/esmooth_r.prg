* Exponential smoothing against R 4.2.2's HoltWinters on Nile and UKgas
* (make_arima_reference.R writes the data and prints the references).
CALENDAR(A) 1871
ALLOCATE 1970:1
OPEN DATA nile.csv
DATA(FORMAT=CDF,ORG=OBS) / NILE
* The defaults: a simple smooth with alpha 0.3, nothing printed
* (HoltWinters(Nile, 0.3, FALSE, FALSE)).
ESMOOTH NILE
DISPLAY ABS(%RSS/2043113.63105055-1)<=1.0E-12 %ESALPHA %ESGAMMA %ESDELTA %NOBS
* An annual calendar has no seasonal span: the seasonal choice is dropped.
ESMOOTH(SEASONAL=ADD,SMOOTHED=LEVEL) NILE
DISPLAY ABS(%RSS/2043113.63105055-1)<=1.0E-12 ABS(LEVEL(1970:1)-805.0)<100
* UKgas: linear trend and multiplicative seasonal from the full-sample start;
* R runs the same recursion from the same initial states.
CALENDAR(Q) 1960 1
ALLOCATE 1986:4
OPEN DATA ukgas.csv
DATA(FORMAT=CDF,ORG=OBS) / UKGAS
ESMOOTH(TREND=LIN,SEASONAL=MUL,ALPHA=0.3,GAMMA=0.2,DELTA=0.1,STEPS=4,FORECAST=FC,FITTED=FI) UKGAS
DISPLAY ABS(%RSS/535879.580161051-1)<=1.0E-12 ABS(FI(1960:2)/109.249588728548-1)<=1.0E-12
DISPLAY ABS(FC(1987:1)/1112.27604875706-1)<=1.0E-12 ABS(FC(1987:2)/663.615183662171-1)<=1.0E-12 $
  ABS(FC(1987:3)/373.567678033787-1)<=1.0E-12 ABS(FC(1987:4)/864.119835925046-1)<=1.0E-12
* The forecast parameters take precedence over the options.
ESMOOTH(TREND=LIN,SEASONAL=MUL,ALPHA=0.3,GAMMA=0.2,DELTA=0.1,STEPS=1) UKGAS / F2 2
DISPLAY ABS(F2(1987:2)/663.615183662171-1)<=1.0E-12
* Model selection: nine rows, the least SBC chosen.
ESMOOTH(TREND=SEL,SEASONAL=SEL,RESIDS=R,FACTORS=SF) UKGAS
DISPLAY *.###### %ESALPHA %ESGAMMA %ESDELTA %RSS
* Estimation under the constraints keeps 0 <= gamma, alpha + delta(1-alpha) <= 1.
ESMOOTH(TREND=LIN,SEASONAL=ADD,CONSTRAIN) UKGAS
DISPLAY %ESALPHA>=0.0 %ESALPHA<=1.0 %ESGAMMA>=0.0 %ESGAMMA<=1.0 %ESDELTA>=0.0 %ESDELTA<=1.0
* Unconstrained estimates may leave [0, 1], and each weight that does is
* named (the selection above chose a trend weight just over 1): UKgas's
* Holt-Winters puts the trend weight far above 1, a simple smooth of the
* seasonal series the level weight. Under CONSTRAIN nothing is said.
ESMOOTH(TREND=LIN,SEASONAL=MUL,ESTIMATE,NOPRINT) UKGAS
DISPLAY *.#### %ESALPHA %ESGAMMA %ESDELTA
ESMOOTH(TREND=LIN,SEASONAL=MUL,CONSTRAIN,NOPRINT) UKGAS
DISPLAY %ESGAMMA>=0.0 %ESGAMMA<=1.0
ESMOOTH(ESTIMATE,NOPRINT) UKGAS
DISPLAY *.#### %ESALPHA
* A zero under a multiplicative seasonal: warning, additive seasonal.
SET Z = UKGAS
SET Z 1961:1 1961:1 = 0.0
ESMOOTH(SEASONAL=MUL,NOPRINT) Z
COMPUTE RMUL = %RSS
ESMOOTH(SEASONAL=ADD,NOPRINT) Z
DISPLAY %RSS==RMUL
