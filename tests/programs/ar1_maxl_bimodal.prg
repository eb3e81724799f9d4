* AR1 by exact maximum likelihood where the likelihood of rho has two peaks.
* The Beach-MacKinnon iteration climbs the nearer, lower one (log consumption
* on log income: rho 0.9307, log L 666.72542); the grid, searched valley by
* valley, finds the other, and the higher is kept. Reference values are
* gretl 2022c's exact ML (arima 1 0 0 with the regressors) and R 4.2.2's
* profile, in ar1_maxl_bimodal.files/reference.csv
* (make_ar1_maxl_bimodal_reference.R); gretl finds both peaks on its grid.
CALENDAR(Q) 1950 1
ALLOCATE 2000:4
OPEN DATA usmacro.csv
DATA(FORMAT=CDF,ORG=OBS) / CONSUMPTION DPI GDP
SET LC = LOG(CONSUMPTION)
SET LY = LOG(DPI)
SET LGDP = LOG(GDP)
AR1(METHOD=MAXL,CVCRIT=1.0E-8) LC
# CONSTANT LY
DISPLAY "LC maxl" ABS(%RHO-0.999369430483)<=1.0E-6 ABS(%LOGL-674.124071565)<=1.0E-6 $
  ABS(%BETA(1)/1.97420896995-1)<=1.0E-3 ABS(%BETA(2)/0.741201505229-1)<=1.0E-4 %CONVERGED
AR1(METHOD=SEARCH,CVCRIT=1.0E-8,NOPRINT) LC
# CONSTANT LY
DISPLAY "LC search" ABS(%RHO-0.999369430483)<=1.0E-6 ABS(%LOGL-674.124071565)<=1.0E-6
* The grid alone missed the higher peak when both lay within one of its
* steps: log GDP on log income from 1950:2 (peaks 0.9561 and 0.9975).
AR1(METHOD=MAXL,CVCRIT=1.0E-8,NOPRINT) LGDP 1950:2 *
# CONSTANT LY
DISPLAY "LGDP maxl" %NOBS ABS(%RHO-0.997460426898)<=1.0E-6 ABS(%LOGL-678.571666006)<=1.0E-6 $
  ABS(%BETA(1)/1.63296465015-1)<=1.0E-4 ABS(%BETA(2)/0.836861337706-1)<=1.0E-5
AR1(METHOD=SEARCH,CVCRIT=1.0E-8,NOPRINT) LGDP 1950:2 *
# CONSTANT LY
DISPLAY "LGDP search" ABS(%RHO-0.997460426898)<=1.0E-6 ABS(%LOGL-678.571666006)<=1.0E-6
* With the default criterion the same peak, to its precision.
AR1(METHOD=MAXL,NOPRINT) LC
# CONSTANT LY
DISPLAY "LC default" ABS(%RHO-0.999369430483)<=1.0E-4 ABS(%LOGL-674.124071565)<=1.0E-4
* Another series: log gasoline price on log nondurables price, US annual
* 1960-1995 (peaks 0.8719 and 0.9791, log L 44.01300 and 44.01762).
CALENDAR(A) 1960
ALLOCATE 1995:1
OPEN DATA usgasg.csv
DATA(FORMAT=CDF,ORG=OBS) / PRICE NONDURABLE
SET LP = LOG(PRICE)
SET LN = LOG(NONDURABLE)
AR1(METHOD=MAXL,CVCRIT=1.0E-8) LP
# CONSTANT LN
DISPLAY "GAS maxl" ABS(%RHO-0.979071872373)<=1.0E-6 ABS(%LOGL-44.0176225928)<=1.0E-8 $
  ABS(%BETA(1)/1.20809829131-1)<=1.0E-5 ABS(%BETA(2)/1.50583850866-1)<=1.0E-5
* In a procedure called in a loop (twice over): the same each time.
PROCEDURE ML METHOD
TYPE INTEGER METHOD
IF METHOD==1 {
  AR1(METHOD=MAXL,CVCRIT=1.0E-8,NOPRINT) LP
  # CONSTANT LN
}
ELSE {
  AR1(METHOD=SEARCH,CVCRIT=1.0E-8,NOPRINT) LP
  # CONSTANT LN
}
DISPLAY "proc" METHOD ABS(%RHO-0.979071872373)<=1.0E-6 ABS(%LOGL-44.0176225928)<=1.0E-8
END
DO K=1,2
  @ML 1
  @ML 2
END DO K
