* X11 trading days and holidays on series made from known factors
* (make_x11_reference.R writes them): daily weights 1.2 1.1 1 1 1.1 0.9 0.7
* from Monday, and Easter and Labor Day prior factors.
CALENDAR(M) 1990 1
ALLOCATE 2009:12
OPEN DATA tdfactor.csv
DATA(FORMAT=CDF,ORG=OBS) 1990:1 2004:12 TDF
CLOSE DATA
OPEN DATA hfactor.csv
DATA(FORMAT=CDF,ORG=OBS) / HF
CLOSE DATA
DECLARE VECTOR SP(12)
COMPUTE SP = ||-8,-6,-2,1,4,7,9,6,2,-1,-5,-7||
SET T0 = 100+0.5*T
SET YM = T0*(1+SP(%PERIOD(T))/100)
* Trading days applied: pass C's regression gives the weights less one,
* and the factors carry the trading-day factors.
SET YT 1991:1 2001:12 = YM*TDF
X11(MUL,TRA=APP,PRI=SHO) YT 1990:1 2001:12 SA FAC
SET D 1992:1 1999:12 = ABS(FAC-(1+SP(%PERIOD(T))/100)*TDF)
EXTREMUM(NOPRINT) D 1992:1 1999:12
DISPLAY %MAXIMUM<=0.015
* Computed and not applied: the factors are the seasonal ones alone.
X11(MUL,TRA=COM) YT 1990:1 2001:12 SA FAC
SET D 1992:1 1999:12 = ABS(FAC-(1+SP(%PERIOD(T))/100))
EXTREMUM(NOPRINT) D 1992:1 1999:12
DISPLAY %MAXIMUM<=0.015
* Prior factors from the daily weights, no regression.
X11(MUL,TRA=PRI,DAY=||1.2,1.1,1.0,1.0,1.1,0.9,0.7||) YT 1990:1 2001:12 SA FAC
SET D 1992:1 1999:12 = ABS(FAC-(1+SP(%PERIOD(T))/100)*TDF)
EXTREMUM(NOPRINT) D 1992:1 1999:12
DISPLAY %MAXIMUM<=0.003
* Applied only when significant: this one is.
X11(MUL,TRA=SIG) YT 1990:1 2001:12 SA FAC
SET D 1992:1 1999:12 = ABS(FAC-(1+SP(%PERIOD(T))/100)*TDF)
EXTREMUM(NOPRINT) D 1992:1 1999:12
DISPLAY %MAXIMUM<=0.015
* Holidays: equal March factors for Easter within 10 days of 22 March, and
* for 25 days or more; August factors on one line in Labor Day's date.
SET YH = YM*HF
X11(MUL,EAS,LAB,PRI=SHO) YH / SA FAC
* No Easter 25 days or more after 22 March in 1996-1999: no Easter factors.
X11(MUL,EAS,PRI=SHO) YH 1996:1 1999:12 SA FAC
* The F-test lines print at every print level.
X11(MUL,LAB) YH / SA FAC
* Before 1901 too: February 1900 has 28 days (28/28.25 in C16).
CALENDAR(M) 1895 1
ALLOCATE 1904:12
SET Y = (100+0.2*T)*(1+SP(%PERIOD(T))/100)*(1+0.01*SIN(2.1*T))
X11(MUL,TRA=APP,PRI=SHO) Y / SA FAC
