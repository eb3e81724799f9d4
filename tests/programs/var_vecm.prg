* A VAR in error-correction form: logs of GDP and consumption with the
* identity LCONS = LGDP as the error-correction term, against R's lm
* (tests/timeseries/data/make_var_reference.*).
CALENDAR(Q) 1959 1
ALLOCATE 2009:3
OPEN DATA macrodata.csv
DATA(FORMAT=CDF,ORG=OBS) /
SET LGDP = LOG(REALGDP)
SET LCONS = LOG(REALCONS)
EQUATION(IDENTITY,COEFFS=||1.0||) CEQ LCONS
# LGDP
* First the VAR in levels, which leaves its lag sums (CEQ holds equation 1).
SYSTEM 2 TO 3
VARIABLES LGDP LCONS
LAGS 1 TO 3
DET CONSTANT
END(SYSTEM)
ESTIMATE(NOPRINT)
DISPLAY %ROWS(%VARLAGSUMS)
SYSTEM(MODEL=VECM)
VARIABLES LGDP LCONS
LAGS 1 TO 3
DET CONSTANT
ECT CEQ
END(SYSTEM)
ESTIMATE(COE=B)
DISPLAY %NOBS %NREG %NVAR %NREGSYSTEM
* Equation 1 is lm(d LGDP ~ lagged differences + constant + (LGDP - LCONS){1}).
DECLARE VECTOR LM
COMPUTE LM = ||-0.099784585893110567,-0.042108540989212517,0.57213109951491981,0.35281109505074815,$
  -0.00081894179436601763,0.0045016992218963403||
DISPLAY %MAXVALUE(%ABS(%XCOL(B,1)-LM)./%ABS(LM))<=1.0E-10 ABS(%LOGL-1466.6580904649329)<=1.0E-10*1466.6580904649329
* COE holds these coefficients; the lag sums of a VAR have no meaning here.
DISPLAY %ROWS(B) %COLS(B) %ROWS(%VARLAGSUMS)
* An entry whose error-correction value at t - 1 lies outside the sample
* drops out too: SMPL leaves out 1980:1, and 1980:2 goes with it.
ESTIMATE(NOPRINT,SMPL=T<>1980:1)
DISPLAY %NOBS
ESTIMATE(NOPRINT,COE=B)
* The model holds the equations with their error-correction terms, their
* covariance and range; in levels the terms become lags of the variables.
DISPLAY %MODELSIZE(VECM) %MODELLABEL(VECM,2) %REGSTART() %REGEND()
COMPUTE V = %MODELGETVCV(VECM)
DISPLAY V(2,1)==%SIGMA(2,1)
COMPUTE LEVELS = %MODELSUBSTECT(VECM)
DECLARE EQUATION E1
COMPUTE E1 = %MODELEQN(LEVELS,1)
DISPLAY %EQNREGLABELS(E1)
COMPUTE C = %EQNCOEFFS(E1)
DISPLAY ABS(C(2)-(1.0+B(1,1)+B(6,1)))<=1.0E-14 ABS(C(3)-(B(2,1)-B(1,1)))<=1.0E-14
* Lags 2 and 4 become 1 to 4: three differences of each variable.
SYSTEM(MODEL=VECM4)
VARIABLES LGDP LCONS
LAGS 2 4
DET CONSTANT
ECT CEQ
END(SYSTEM)
ESTIMATE(NOPRINT)
DISPLAY %NREG %NOBS %REGSTART()
* With one lag only the deterministic and error-correction terms are left;
* without lags too.
SYSTEM(MODEL=VECM1)
VARIABLES LGDP LCONS
DET CONSTANT
ECT CEQ
END(SYSTEM)
ESTIMATE
