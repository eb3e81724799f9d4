* X11 on series of known parts: a linear trend T0 and a fixed seasonal
* pattern SP, added or multiplied; the interior is 1992:1-1999:12.
CALENDAR(M) 1990 1
ALLOCATE 2004:12
DECLARE VECTOR SP(12)
COMPUTE SP = ||-8,-6,-2,1,4,7,9,6,2,-1,-5,-7||
SET T0 = 100+0.5*T
SET Y 1990:1 2001:12 = T0+SP(%PERIOD(T))
* Additive: factors and adjusted series recover the parts, and the factor
* forecasts go on with the pattern.
X11 Y / SA FAC
SET D 1992:1 1999:12 = ABS(FAC-SP(%PERIOD(T)))
EXTREMUM(NOPRINT) D 1992:1 1999:12
DISPLAY %MAXIMUM<=0.03
SET D 1992:1 1999:12 = ABS(SA-T0)
EXTREMUM(NOPRINT) D 1992:1 1999:12
DISPLAY %MAXIMUM<=0.03
SET D 2002:1 2004:12 = ABS(FAC-SP(%PERIOD(T)))
EXTREMUM(NOPRINT) D 2002:1 2004:12
DISPLAY %MAXIMUM<=0.06
* The final trend (D12) and irregular (D13) at the standard print level.
X11(PRI=STA) Y / SA FAC
* Multiplicative.
SET YM 1990:1 2001:12 = T0*(1+SP(%PERIOD(T))/100)
X11(MUL) YM / SA FAC
SET D 1992:1 1999:12 = ABS(FAC-(1+SP(%PERIOD(T))/100))
EXTREMUM(NOPRINT) D 1992:1 1999:12
DISPLAY %MAXIMUM<=0.003
SET D 1992:1 1999:12 = ABS(SA/T0-1)
EXTREMUM(NOPRINT) D 1992:1 1999:12
DISPLAY %MAXIMUM<=0.003
* An outlier of 30 at 1995:6 is weighted down; without graduation it
* leaks into the seasonal factor.
SET Y2 1990:1 2001:12 = Y
SET Y2 1995:6 1995:6 = Y+30
X11 Y2 / SA FAC
SET D 1992:1 1999:12 = ABS(FAC-SP(%PERIOD(T)))
EXTREMUM(NOPRINT) D 1992:1 1999:12
DISPLAY %MAXIMUM<=1.5
X11(NOGRA) Y2 / SA FAC
DISPLAY FAC(1995:6)>11
* The options name the outputs; without an adjusted series the input is
* replaced, and without a factors series no factors are stored.
SET F2 = 0
X11(ADJ=SA2,FAC=F2) Y
DISPLAY ABS(SA2(1995:6)-T0(1995:6))<=0.03 ABS(F2(2004:12)-SP(12))<=0.06 Y(1995:6)
SET Y3 = Y
X11 Y3
DISPLAY ABS(Y3(1995:6)-T0(1995:6))<=0.03 F2(2004:12)-FAC(2004:12)<>0
* Quarterly: SQ on 100 + 1.5 T, 1990:1-1999:4.
CALENDAR(Q) 1990 1
ALLOCATE 2002:4
DECLARE VECTOR SQ(4)
COMPUTE SQ = ||-6,3,5,-2||
SET Q 1990:1 1999:4 = 100+1.5*T+SQ(%PERIOD(T))
X11 Q / SA FAC
SET D 1992:1 1997:4 = ABS(FAC-SQ(%PERIOD(T)))
EXTREMUM(NOPRINT) D 1992:1 1997:4
DISPLAY %MAXIMUM<=0.05
SET QM 1990:1 1999:4 = (100+1.5*T)*(1+SQ(%PERIOD(T))/100)
X11(MUL) QM / SA FAC
SET D 1992:1 1997:4 = ABS(FAC-(1+SQ(%PERIOD(T))/100))
EXTREMUM(NOPRINT) D 1992:1 1997:4
DISPLAY %MAXIMUM<=0.002
* A mid-year start prints blanks before it; quarterly data take no
* trading-day or holiday options.
X11(MUL,TRA=APP,EAS,PRI=SHO) QM 1990:3 1999:4 SA FAC
