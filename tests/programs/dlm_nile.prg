* State-space models: the local level of Nile against statsmodels
* (make_dlm_reference.py prints the references), and the ARMA(1,1) of lh
* in state-space form against BOXJENK's exact likelihood (R's arima).
ALLOCATE 100
OPEN DATA nile.csv
DATA(FORMAT=CDF,ORG=OBS) / NILE
* Maximum likelihood over the log variances, exact diffuse start.
NONLIN(PARMSET=NP) LSV LSW
COMPUTE LSV=9.0, LSW=7.0
DLM(A=1.0,C=1.0,Y=NILE,SV=EXP(LSV),SW=EXP(LSW),EXA,PAR=NP,MET=BFG) 1 100
DISPLAY ABS(LSV/9.622351528578164-1)<=1.0E-5 ABS(LSW/7.2924571159484035-1)<=1.0E-5 $
  ABS(%LOGL/(-632.5456251030439)-1)<=1.0E-9 %NOBS
* The estimates and their covariance replace the last regression's.
DISPLAY %ROWS(%BETA) %BETA(1)==LSV %BETA(2)==LSW ABS(%XX(2,2)/%STDERRS(2)**2-1)<=1.0E-12
* Smoothed states at given variances into a series of vectors.
DECLARE SERIES[VECTOR] XS
DECLARE VECTOR W
DLM(A=1.0,C=1.0,Y=NILE,SV=15099.0,SW=1469.1,EXA,TYP=SMO) 1 100 XS
COMPUTE W = XS(1)
DISPLAY ABS(W(1)/1111.6683191267957-1)<=1.0E-11
COMPUTE W = XS(100)
DISPLAY ABS(W(1)/798.3702926083578-1)<=1.0E-11
* The smoother's disturbances into new series of arrays, the likelihood
* entry by entry into a REAL series.
DLM(A=1.0,C=1.0,Y=NILE,SV=15099.0,SW=1469.1,EXA,TYP=SMO,VHA=VH,WHA=WH,SWH=SWV,LIK=LK) 1 100
COMPUTE W = VH(1)
DISPLAY ABS(W(1)/8.3316808732-1)<=1.0E-8
COMPUTE W = WH(2)
DISPLAY ABS(W(1)/(-0.8106545050)-1)<=1.0E-8
DECLARE SYMMETRIC S1
COMPUTE S1 = SWV(2)
DISPLAY ABS(S1(1,1)/1364.3316608803-1)<=1.0E-11 ABS(LK(100)/%LOGL-1)<=1.0E-13
* The ARMA(1,1) of lh less 2.4 with phi 0.5 and theta 0.3, the variance
* concentrated out: the likelihood of R's arima with those values fixed.
OPEN DATA lh.csv
DATA(FORMAT=CDF,ORG=OBS) 1 48 LH
DLM(A=||0.5,1.0|0.0,0.0||,F=||1.0|0.3||,SW=1.0,C=||1.0|0.0||,Y=LH-2.4,PRE=ERG,VAR=CON) 1 48
DISPLAY ABS(%LOGL/(-29.4213717107907)-1)<=1.0E-12 ABS(%VARIANCE/0.19676047065007-1)<=1.0E-10
