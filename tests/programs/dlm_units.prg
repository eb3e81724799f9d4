* DLM by Gauss-Newton with free variances as they are, on the log number
* of car drivers killed (R's Seatbelts) and on the same series in units of
* 1e5: the variances, about 0.002 and 0.012, become 2e-13 and 1e-12, and
* the fit must move them as far as in the data's own units instead of
* stopping at its start. R's StructTS gives 0.00222155 and 0.0118660.
CALENDAR(M) 1969 1
ALLOCATE 1984:12
OPEN DATA seatbelts.csv
DATA(FORMAT=CDF,ORG=OBS) / DRIVERS
CLOSE DATA
SET L = LOG(DRIVERS)
SET L5 = 1.0E-5*L
STATISTICS(NOPRINT) L
COMPUTE P0 = 1.0E4*%VARIANCE
NONLIN(PARMSET=NP) V W
COMPUTE V = 0.003, W = 0.001
DLM(A=1.0,C=1.0,Y=L,SV=V,SW=W,X0=L(1),SX0=P0,PAR=NP,MET=GAUSS) 1969:1 1984:12
COMPUTE V1 = V, W1 = W, S1 = %STDERRS
DISPLAY "AGAINST R" *.###### V/0.0022215498930926712 W/0.011865973478233382
COMPUTE V = 0.003E-10, W = 0.001E-10
DLM(A=1.0,C=1.0,Y=L5,SV=V,SW=W,X0=L5(1),SX0=1.0E-10*P0,PAR=NP,MET=GAUSS,NOPRINT) 1969:1 1984:12
DISPLAY "CONVERGED" %CONVERGED "RATIOS" *.###### V/(1.0E-10*V1) W/(1.0E-10*W1) $
   %STDERRS(1)/(1.0E-10*S1(1)) %STDERRS(2)/(1.0E-10*S1(2))
