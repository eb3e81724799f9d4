* Spectral windows, tapers, seasonal masks and transfer functions.
ALLOCATE 100
SET X = (T-50)*(T-50)
FREQUENCY 4 100
RTO 1 100
# X
# 1
* The default width over 100 entries is 7 (0.75 x 10 = 7.5 cut to 7): flat
* weights, %EDF 7, %EBW 7 pi/100; frequency zero enters no average, not even
* its own.
WIN 1 / 2
DISPLAY *.############## %EDF %EBW %EBW==7*%PI/100
DISPLAY *.######## %Z(1,2) (%Z(2,1)+%Z(3,1)+%Z(4,1)+%Z(98,1)+%Z(99,1)+%Z(100,1))/6
DISPLAY *.######## %Z(50,2) (%Z(47,1)+%Z(48,1)+%Z(49,1)+%Z(50,1)+%Z(51,1)+%Z(52,1)+%Z(53,1))/7
* Width 4 is raised to 5; the tent of width 7 has weights 1, 2/3, 1/3, 0.
WIN(WID=4) 1 / 2
DISPLAY %EDF
WIN(TYP=TENT,WID=7) 1 / 2
DISPLAY *.############## %EDF 81.0/19
WIN(TYP=QUA,WID=7) 1 / 2
DISPLAY *.######## %EDF %Z(50,2) (%Z(50,1)+8.0/9*(%Z(49,1)+%Z(51,1))+5.0/9*(%Z(48,1)+%Z(52,1)))/(1+26.0/9)
* The triangle of width 3 weighs its neighbours 0: it keeps each ordinate,
* and frequency zero, left out, gives 0.
WIN(TYP=TRI,WID=3) 1 / 2
DISPLAY %Z(60,2) %Z(60,1) %Z(1,2)
* A mask lets only the odd entries into the averages, frequency zero
* included: entry 1 keeps its own value, entry 2 averages entries 1 and 3.
CSET 3 = %CMPLX(%IF(%MOD(T,2)==1,1.0,0.0),0.0)
WIN(WID=3,MAS=3) 1 / 2
DISPLAY %Z(1,2) %Z(1,1) %Z(2,2) (%Z(1,1)+%Z(3,1))/2
* In place: every average reads the ordinates as they were.
WIN(WID=3) 1 / 2
WIN(WID=3) 1
DISPLAY %Z(50,1)==%Z(50,2) %Z(1,1)==%Z(1,2)
* Tapers: 25 entries at each end by default (weights 1/25 .. 25/25); AFF
* above 50 tapers 50.
SET Y = T
RTO 1 100
# Y
# 1
TAPER 1 / 2
DISPLAY *.######## %REAL(%Z(1,2))/Y(1) %REAL(%Z(24,2))/Y(24) %REAL(%Z(26,2))/Y(26) %REAL(%Z(77,2))/Y(77)
DISPLAY *.######## %SCALETAP %KAPPA
TAPER(AFF=70) 1 / 2
DISPLAY *.######## %REAL(%Z(49,2))/Y(49) %REAL(%Z(51,2))/Y(51) %SCALETAP
TAPER(TYP=COS,AFF=4) 1 / 2
DISPLAY *.######## %REAL(%Z(1,2))/Y(1) %REAL(%Z(2,2))/Y(2) %REAL(%Z(4,2))/Y(4) %KAPPA
TAPER(AFF=0,FRA=0.0) 1 / 2
DISPLAY %Z(1,2)==%Z(1,1) %SCALETAP %KAPPA
* Leading and trailing zeros are left out of the default range.
CZE 2
CSET 2 11 90 = %CMPLX(1.0,1.0)
TAPER(FRA=0.1) 2
DISPLAY %Z(11,2) %Z(18,2) %Z(19,2) %Z(83,2) %Z(90,2) %SCALETAP
* A mask of the seasonal frequencies: 96 monthly ordinates, spacing 8 and width 1.
CALENDAR(M) 1990 1
FREQUENCY 3 96
CMA 1
CSA(INT=8) 1 1 96 2
CXT(NOPRINT,PAR=ABS) 2 1 12
DISPLAY %MAXIMUM
CAC 1 / 3
DISPLAY %Z(96,3)
* Spacing 12, width 3, centred on entry 7: bands 6 .. 8, 18 .. 20 ... from
* entry 4 on, where entries 4 and 5, below the first band, count as in one.
CMA 1 1 96 12 3 7
CTO 1 12
# 1
# MASK
DISPLAY MASK(1) MASK(5) MASK(6) MASK(7) MASK(8) MASK(9) MASK(12)
* Transfer functions: (1 - 0.6z + 0.2z^2)/(1 + 0.4z), z = exp(-2 pi i k/16).
CALENDAR
ALLOCATE 16
FREQUENCY 2 16
EQUATION(AR=2,MA=1,NOCONSTANT,COEFFS=||0.6,-0.2,0.4||) E Y
TRFUNC(EQU=E) 1
DISPLAY *.############### %Z(1,1) %Z(2,1)
DISPLAY *.############### %Z(5,1) %Z(9,1)
* A distributed lag of X at a lead of 1, lags 0 and 2; the constant is ignored.
EQUATION(COEFFS=||1.0,0.5,0.3,-0.2||) F Y
# CONSTANT X{-1 0 2}
TRFUNC(EQU=F) 2
DISPLAY *.############### %Z(5,2) %Z(1,2)
* An autoregression y = 0.5 y{1}: 1 - 0.5 exp(-i w) at every ordinate.
EQUATION(COEFFS=||0.5,3.0||) G Y
# Y{1} CONSTANT
TRFUNC(EQU=G) 2 1 4
DISPLAY *.############### %Z(1,2) %Z(2,2)
