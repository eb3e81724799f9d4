* ARIMA models against R 4.2.2's arima (optim reltol 1e-15) on R's lh,
* AirPassengers and LakeHuron; make_arima_reference.R writes the data and
* prints every reference value used here.
ALLOCATE 48
OPEN DATA lh.csv
DATA(FORMAT=CDF,ORG=OBS) / LH
* Conditional least squares = method="CSS"; Q = Box.test(lag 11, fitdf 2).
BOXJENK(AR=1,MA=1,CONST) LH
DISPLAY "CSS" ABS(%BETA(1)/2.4109457473-1)<=1.0E-5 ABS(%BETA(2)/0.4631396434-1)<=1.0E-5 $
  ABS(%BETA(3)/0.2003547782-1)<=2.0E-5 ABS(%RSS/9.22910750939929-1)<=1.0E-9 ABS(%QSTAT-9.2923355)<=1.0E-4
* A tighter criterion and BFGS agree to 1e-8 on a sum of squares slightly
* below R's (R's optim stops on the flat minimum 2e-6 away).
BOXJENK(AR=1,MA=1,CONST,CVC=1.0E-9,NOPRINT) LH
COMPUTE B=%BETA, SE=%STDERRS
DISPLAY "CSS tight" ABS(%BETA(2)/0.4631396434-1)<=5.0E-6 ABS(%BETA(3)/0.2003547782-1)<=5.0E-6 $
  %RSS<=9.22910750939929
BOXJENK(AR=1,MA=1,CONST,MET=BFG,NOPRINT) LH
DISPLAY "BFGS" ABS(%BETA(2)/B(2)-1)<=1.0E-6 ABS(%BETA(3)/B(3)-1)<=1.0E-6 ABS(%STDERRS(1)/SE(1)-1)<=0.01
* Exact likelihood = method="ML".
BOXJENK(AR=1,MA=1,CONST,MAXL,NOPRINT) LH
DISPLAY "ML" ABS(%BETA(1)/2.4100766819-1)<=1.0E-5 ABS(%BETA(2)/0.4522013076-1)<=1.0E-5 $
  ABS(%BETA(3)/0.1981680513-1)<=1.0E-5 ABS(%LOGL/(-28.7620331972118)-1)<=1.0E-9
* Evaluation at given values (R's fixed=) prints nothing.
BOXJENK(AR=1,MA=1,CONST,MAXL,MET=EVA,INI=||2.4,0.5,0.3||) LH
DISPLAY "EVA" ABS(%LOGL/(-29.4213717107907)-1)<=1.0E-12 %NOBS
* A gap: the likelihood skips the entry (R: lh[20] NA).
BOXJENK(AR=1,MA=1,CONST,MAXL,SMPL=T<>20,NOPRINT) LH
DISPLAY "gap" ABS(%BETA(1)/2.4143680742-1)<=1.0E-5 ABS(%BETA(2)/0.4335747121-1)<=1.0E-5 $
  ABS(%BETA(3)/0.2086388029-1)<=1.0E-5 ABS(%LOGL/(-28.6416037066493)-1)<=1.0E-9 %NOBS
* The airline model of log AirPassengers; under the likelihood R's model is
* the (0,0,1)(0,0,1) model of the differenced series without a mean.
CALENDAR(M) 1949 1
ALLOCATE 1960:12
OPEN DATA airpass.csv
DATA(FORMAT=CDF,ORG=OBS) / AP
SET LAP = LOG(AP)
BOXJENK(DIFFS=1,SDIFFS=1,MA=1,SMA=1) LAP
DISPLAY "airline CSS" ABS(%BETA(1)/(-0.3771622708)-1)<=1.0E-5 ABS(%BETA(2)/(-0.5723780851)-1)<=1.0E-5 $
  ABS(%RSS/0.181926237298019-1)<=1.0E-9
BOXJENK(DIFFS=1,SDIFFS=1,MA=1,SMA=1,MAXL,NOPRINT) LAP
DISPLAY "airline ML" ABS(%BETA(1)/(-0.4018229683)-1)<=1.0E-5 ABS(%BETA(2)/(-0.5569358538)-1)<=1.0E-5 $
  ABS(%LOGL/244.696486832818-1)<=1.0E-9
* LakeHuron with a constant and a trend as regressors = xreg=TRND.
CALENDAR(A) 1875
ALLOCATE 1972:1
OPEN DATA huron.csv
DATA(FORMAT=CDF,ORG=OBS) / HURON
SET TRND = T+1874-1920
BOXJENK(AR=2,MAXL,REGRESSORS) HURON
# CONSTANT TRND
DISPLAY "Huron" ABS(%BETA(1)/1.00481772362-1)<=1.0E-5 ABS(%BETA(2)/(-0.29130108808)-1)<=1.0E-5 $
  ABS(%BETA(3)/579.09941075408-1)<=1.0E-5 ABS(%BETA(4)/(-0.02156813639)-1)<=1.0E-5 $
  ABS(%LOGL/(-101.198267166528)-1)<=1.0E-9
