* Differencing and filtering: DIF, FILTER and FMA.
CALENDAR(Q) 1990 1
ALLOCATE 40
SET X 1 40 = 100+0.5*T+3*SIN(2*%PI*T/12)+%MOD(T,5)
* Hodrick-Prescott with the quarterly weight 1600, then TUNE; the 2 x 4 average.
FILTER(TYPE=HP) X / XT
FILTER(TYPE=FLAT,WIDTH=4) X / XM
DISPLAY *.########## XT(1) XT(20) XT(40) XM(3) XM(38)
FILTER(TYPE=HP,TUNE=100) X / XT
DISPLAY *.########## XT(1)
* First differences from entry 2; regular and seasonal from entry 6.
DIF X / DX
STATISTICS(NOPRINT) DX
DISPLAY %NOBS *.########## DX(2)
DIF(D=1,SDIFFS=1) X / DS
STATISTICS(NOPRINT) DS
DISPLAY %NOBS *.########## DS(6) (X(6)-X(5))-(X(2)-X(1))
* Fractional differences and running sums.
SET Z 1 8 = T
DIF(D=0.4) Z / ZF
DO I=1,8
  DISPLAY *.######## ZF(I)
END DO I
DIF(D=-1) Z / ZS
DISPLAY ZS(1) ZS(2) ZS(8)
DIF(D=-0.6) Z / ZN
DIF(D=0.4) ZN / ZB
DISPLAY *.########## ZB(1) ZB(4) ZB(8)
* Standardised over the SMPL: mean 0, variance 1, missing outside.
SMPL 5 30
DIF(STANDARDIZE) X / SX
SMPL
STATISTICS(NOPRINT) SX
DISPLAY %NOBS *.######## ABS(%MEAN) %VARIANCE SX(4)
* Entries the SMPL leaves out become missing, whatever the output held.
SET DM 1 40 = 99
SMPL(SERIES=T<>10)
DIF X / DM
SMPL
DISPLAY DM(10) *.########## DM(11) X(11)-X(10)
DIF(CENTER) Z 1 8 ZC
DISPLAY ZC(1) ZC(8) %MEAN
* Moving averages: Spencer keeps 26 entries, 40 with TRUNCATE.
FILTER(TYPE=SPENCER) X / SP
STATISTICS(NOPRINT) SP
DISPLAY %NOBS
FILTER(TYPE=SPENCER,TRUNCATE) X / SP
STATISTICS(NOPRINT) SP
DISPLAY %NOBS
FILTER(TYPE=SPENCER,WIDTH=9) X / SP
FILTER(TYPE=HENDERSON,WIDTH=13) X / HN
DISPLAY *.########## HN(7) HN(20) HN(34)
FILTER(TYPE=LAG,WIDTH=3) X / LG
DISPLAY *.########## LG(3) (X(1)+X(2)+X(3))/3
* The end rules on the 2 x 4 average.
FILTER(TYPE=FLAT,WIDTH=4,EXTEND=RESCALE) X / E1
FILTER(TYPE=FLAT,WIDTH=4,EXTEND=REPLICATE) X / E2
FILTER(TYPE=FLAT,WIDTH=4,EXTEND=MSE) X / E3
FILTER(TYPE=FLAT,WIDTH=4,EXTEND=ZERO) X / E4
DISPLAY *.########## E1(1) E2(1) E3(1) E4(1)
DISPLAY *.########## E1(2) E2(2) E3(2) E4(40)
* Weights: lagging, centred, scaled to sum 1.
DECLARE VECTOR W(3)
COMPUTE W = ||2.0,1.0,1.0||
FILTER(TYPE=LAG,WEIGHTS=W,UNITSUM) X / WL
FILTER(TYPE=CENTERED,WEIGHTS=W,UNITSUM) X / WC
DISPLAY *.########## WL(3) (2*X(3)+X(2)+X(1))/4 WC(5) (2*X(5)+X(4)+X(6)+X(3)+X(7))/6
* Removing the mean, the trend, seasonal means, both.
FILTER(REMOVE=MEAN) X / R1
FILTER(REMOVE=TREND) X / R2
FILTER(REMOVE=SEASONAL) X / R3
FILTER(REMOVE=BOTH) X / R4
DISPLAY *.########## R1(1) R2(1) R3(1) R4(1) R4(40)
* The Hodrick-Prescott weight follows the calendar.
CALENDAR(M) 1990 1
FILTER(TYPE=HP) X / XA
FILTER(TYPE=HP,TUNE=14400) X / XB
CALENDAR
FILTER(TYPE=HP) X / XC
FILTER(TYPE=HP,TUNE=100) X / XD
DISPLAY XA(9)-XB(9) XC(9)-XD(9)
* A filter from the regression of Y on its own lags is its residual.
SET Y 1 40 = SIN(T)+0.1*T
LINREG(DEFINE=ARY,NOPRINT) Y / RY
# Y{1 2}
FILTER(EQUATION=ARY) Y / FY
DISPLAY *.########## FY(3) RY(3) FY(40) RY(40)
* A filter from the cards: lag 0 weight 1 in front.
FILTER X / XC
# 1 2
# 0.5 0.25
DISPLAY *.########## XC(3) X(3)+0.5*X(2)+0.25*X(1)
* Into a matrix: a band of the weights.
DECLARE RECT M
DIM M(4,5)
FMA(DIF=1) M
DISPLAY M
FMA(DIF=1,SCALE=2.0) M 2 2 9
DISPLAY M
