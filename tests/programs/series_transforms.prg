* Seasonal dummies on a quarterly calendar: the series alone runs three
* entries past the default end; CENTER subtracts 1/4.
CALENDAR(Q) 1990 1
ALLOCATE 12
SEASONAL S
DISPLAY S(1) S(3) S(4) S(8) S(12) S(15)
SEASONAL(CENTER) SC
DISPLAY SC(4) SC(5)
* PERIOD names the quarter; a span parameter overrides the calendar.
SEASONAL(PERIOD=1) Q1 1 8
DISPLAY Q1(1) Q1(2) Q1(5)
SEASONAL SP 1 6 3 2
DISPLAY SP(1) SP(2) SP(5)
CALENDAR
* UNITS and ZEROS under an SMPL leave the excluded entries alone.
SET Z 1 6 = 9
SMPL(SERIES=T<>3)
ZEROS Z 1 6
UNITS U 1 4
SMPL
DISPLAY Z(2) Z(3) U(1) U(3)
* ACCUMULATE skips a missing value; STANDARDIZE scales the last sum to 1.
SET A 1 3 = %IF(T==2,%NA,%IF(T==1,1,2))
ACCUMULATE A / AC
DISPLAY AC(1) AC(2) AC(3)
ACCUMULATE(STANDARDIZE) A / AS
DISPLAY *.###### AS(1) AS(2) AS(3)
* LOG, SQRT of values out of their domain and DIVIDE by zero are missing.
SET L 1 4 = T-2
LOG L / LL
SQRT L / SL
EXP L / EL
DISPLAY LL(1) LL(2) LL(3) SL(1) SL(4) EL(2)
SET D 1 4 = %IF(T==3,0,2)
DIVIDE L D / Q
MULTIPLY L D / P 11
DISPLAY Q(3) Q(4) P(11) P(14)
SUBTRACT L D
DISPLAY L(1) L(4)
* MOVE shifts to a new start; in place the input is read first.
SET M 1 5 = T
MOVE M / M 3
DISPLAY M(1) M(2) M(3) M(7)
* SAMPLE every third entry; an SMPL leaves no gap and %NOBS counts.
SET W 1 10 = T*10
SAMPLE(INTERVAL=3) W / W1
DISPLAY W1(1) W1(2) W1(3) W1(4) %NOBS
SMPL(SERIES=T<>4)
SAMPLE(INTERVAL=3) W 1 10 W2
SMPL
DISPLAY W2(1) W2(2) W2(3) W2(4) %NOBS
* ORDER with ties keeps the tied entries in entry order; the companion moves.
SET K 1 6 = %IF(T<=2,5,T)
SET C 1 6 = T
ORDER(DECREASING) K / C
DISPLAY K(1) K(2) K(3) K(4) K(5) K(6)
DISPLAY C(1) C(2) C(3) C(4) C(5) C(6) %NOBS
* INDEX and RANKS leave the data in place.
SET R 1 5 = %IF(T==4,%NA,6-T)
ORDER(INDEX=IX,RANKS=RK) R
DISPLAY IX(1) IX(2) IX(3) IX(4) R(1)
DISPLAY RK(1) RK(4) RK(5) %NOBS
* CLEAR empties a series; one never given storage takes the default range.
DECLARE SERIES NEW
CLEAR R NEW
DISPLAY R(1) NEW(1)
* TABLE with a series without data: count 0 and nothing else.
ALLOCATE 5
SET T1 1 5 = T
SET T2 1 5 = %NA
TABLE(MATRIX=TM) / T1 T2
DISPLAY TM
DISPLAY %MINIMUM %MAXIMUM
* EXTREMUM reports the first of equal maxima.
SET E 1 5 = %IF(T==2.OR.T==4,7,T)
EXTREMUM E
DISPLAY %MAXENT %MAXIMUM %MINENT %MINIMUM
* MVSTATS: the default span of 5 starts at entry 5; EXTEND=SHORT starts at
* entry 1 with the valid values it has; CENTER with SPAN=4 uses 5 entries.
ALLOCATE 10
SET V 1 10 = T
MVSTATS(MEAN=MV) V
DISPLAY MV(4) MV(5) MV(10)
MVSTATS(MEAN=MS,EXTEND=SHORT) V
DISPLAY MS(1) MS(2) MS(5)
MVSTATS(MEAN=MC,CENTER,SPAN=4,MEDIAN=MD,MAXIMUM=MX) V
DISPLAY MC(2) MC(3) MC(8) MD(3) MX(3)
MVSTATS(MINIMUM=MN,IQR=IQ,EXTEND=REPEAT,SPAN=3) V
DISPLAY MN(1) MN(2) MN(10) IQ(1) IQ(5)
MVSTATS(FRACTILES=0.5,EXTEND=ZEROS,SPAN=3) V / MF
DISPLAY MF(1) MF(2) MF(5)
DECLARE VECTOR F(2)
COMPUTE F = ||0.25,0.75||
MVSTATS(FRACTILES=F,RESULTS=RS,SPAN=4,VARIANCE=VV) V
* The fractile series are elements of RS.
MOVE RS(1) / G1
MOVE RS(2) / G2
DISPLAY G1(4) G2(4) VV(4)
* In a panel the dummies restart with each individual; dates label the extremes.
CALENDAR(PANELOBS=6,Q) 1990 1
ALLOCATE 18
SEASONAL(SPAN=4) SP 1 18
DISPLAY SP(1) SP(4) SP(5) SP(7) SP(10) SP(11)
SET PX = T
EXTREMUM PX
