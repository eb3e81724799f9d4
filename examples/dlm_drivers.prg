* A local level model of the monthly number of car drivers killed or
* seriously injured in Great Britain (log, 1969 to 1984, R's Seatbelts):
*   y(t) = mu(t) + eps(t),  mu(t) = mu(t-1) + eta(t),
* its two variances by maximum likelihood with the Kalman filter (DLM), then
* the smoothed level. It reproduces these lines of R:
*   y <- ts(log(read.csv("data/seatbelts.csv")$drivers), start = 1969, frequency = 12)
*   m <- StructTS(y, type = "level")
*   m$coef; m$loglik                   # variances of eta ("level") and eps
*   fitted(m)                          # the filtered level
*   tsSmooth(m)                        # the smoothed level
* StructTS starts the filter from the first observation with a variance of
* 1e6 var(y)/100 (the level's variance before the first period, the first
* period's shock then added): X0 and SX0 below are the same start, so the
* likelihoods are the same, the first observation's term included. (EXACT
* would start from a diffuse level instead, as KFAS and statsmodels do.)
CALENDAR(M) 1969 1
ALLOCATE 1984:12
OPEN DATA data/seatbelts.csv
DATA(FORMAT=CDF,ORG=OBS) / DRIVERS
SET LDRIVERS = LOG(DRIVERS)
STATISTICS(NOPRINT) LDRIVERS
COMPUTE P0 = 1.0E4*%VARIANCE
* The variances as exponentials of free parameters, which keeps them
* positive; StructTS bounds them at 0 instead, which here does not bind.
NONLIN(PARMSET=NP) LSV LSW
COMPUTE LSV=-5.0, LSW=-5.0
DLM(A=1.0,C=1.0,Y=LDRIVERS,SV=EXP(LSV),SW=EXP(LSW),X0=LDRIVERS(1),SX0=P0,$
   PAR=NP,MET=BFGS) 1969:1 1984:12 LEVEL
DISPLAY "Variances: irregular" EXP(LSV) "level" EXP(LSW)
DISPLAY "KEY var_eps" *.############### EXP(LSV)
DISPLAY "KEY var_eta" *.############### EXP(LSW)
DISPLAY "KEY logl" *.############### %LOGL
* LEVEL is a series of vectors: the filtered state at each month.
DECLARE VECTOR W
COMPUTE W = LEVEL(1984:12)
DISPLAY "KEY filtered_dec84" *.############### W(1)
* The smoother at the estimates: the level in January 1983, the month
* before the seat-belt law.
DLM(A=1.0,C=1.0,Y=LDRIVERS,SV=EXP(LSV),SW=EXP(LSW),X0=LDRIVERS(1),SX0=P0,$
   TYPE=SMOOTH) 1969:1 1984:12 SMOOTHED
COMPUTE W = SMOOTHED(1983:1)
DISPLAY "KEY smoothed_jan83" *.############### W(1)
COMPUTE W = SMOOTHED(1983:2)
DISPLAY "KEY smoothed_feb83" *.############### W(1)
