* Element-wise functions, arithmetic, sampling, folding, polar form, extremes
* and conversions on x = (t - 5, 0), t = 1 .. 10.
ALLOCATE 10
SET X = T - 5
FREQUENCY 8 10
RTO 1 10
# X
# 1
DISPLAY %NOBS
* The logarithm of a negative real is 0; ln 2 at entry 7.
CLN 1 / 2
DISPLAY %Z(1,2) %Z(5,2) %REAL(%Z(7,2))==LOG(2.0)
CEX 2 / 3
DISPLAY %Z(7,3) %Z(10,3)
* Square roots: of -4 exactly 2i; of -4 + 0.001i with its small real part.
CSQ 1 / 2
DISPLAY %Z(1,2) %Z(9,2)
CSET 3 = %CMPLX(-4.0,0.001)
CSQ 3 1 1 4
DISPLAY *.############### %Z(1,4)
CON 3 1 1 4
DISPLAY %Z(1,4)
* Division by zero gives 0; x/x is 1 elsewhere.
CDI 1 1 / 2
DISPLAY %Z(5,2) %Z(7,2)
* x conj(x) scaled, then its largest value: ties keep the first entry.
CMU(SCA=0.5) 1 1 1 9 3
CXT 3 1 9
DISPLAY %MAXENT %MINENT
CAD 1 3 / 4
CSU 4 3 / 4
DISPLAY %Z(2,4)
* Running sums; divided by a zero total they are all 0.
CAC 1 / 2
DISPLAY %Z(1,2) %Z(9,2) %Z(10,2)
CAC(STA) 1 1 9 2
CXT(NOPRINT,PAR=ABS) 2 1 9
DISPLAY %MAXIMUM
* Every third entry of 1 .. 10: entries 1, 4, 7 and 10.
CSA(INT=3) 1 1 10 2
CPR(LC=ENT) 1 4 2
* Folds of 8 entries: by 2 (x1+x5 ...) and by 3 (past entry 8 counts 0).
FOL(FAC=2) 1 1 8 2
DISPLAY %Z(1,2) %Z(2,2) %Z(3,2) %Z(4,2)
FOL(FAC=3) 1 1 8 2
DISPLAY %Z(1,2) %Z(2,2) %Z(3,2)
CXT(PAR=ABS) 1
DISPLAY %MAXENT %MINENT
CXT(PAR=IMA) 3 1 4
* Moving entries: to another series, and in place to a later start.
CMV 1 1 3 5 6
DISPLAY %Z(6,5) %Z(7,5) %Z(8,5)
CMV 1 1 3 * 2
DISPLAY %Z(1,1) %Z(2,1) %Z(3,1) %Z(4,1)
* The transform of one entry is that entry; with WID only the first
* ordinates are made (the same as without), the rest left as they were.
FFT 1 2 2 5
DISPLAY %Z(2,5)==%Z(2,1)
FFT 1 1 10 4
CZE 5
FFT(WIDTH=3) 1 1 10 5
DISPLAY *.########## %Z(1,5) %Z(1,4) %Z(3,5) %Z(3,4) %Z(4,5)
IFT(WIDTH=12) 4 1 10 5
DISPLAY *.########## %Z(3,5) %Z(3,1)
* Modulus and phase; with PER the phase of entry t > 1 in periods.
CSET 6 1 4 = %CMPLX(0.0,1.0)
POL 6 1 4 7 8
DISPLAY %Z(2,7) %Z(2,8)
POL(PER) 6 1 4 * 8
DISPLAY *.######## %Z(1,8) %Z(2,8) %Z(3,8) %Z(4,8)
* Back to real series: every second modulus, and imaginary parts from entry 21 on.
CTO(PAR=ABS,INT=2) 1 10
# 1
# Y
* Arithmetic other than CMU reads no options (CTO's are still in place).
CDI 6 6 1 2 5
DISPLAY Y(1) Y(2) Y(3) Y(4) Y(5)
DISPLAY %Z(1,5)
CTO(PAR=IMA) 1 2 21
# 6
# W
DISPLAY W(21) W(22)
* Constants over part of a series and over the default 1 .. 10.
CUN 6
CZE 6 2 3
DISPLAY %Z(1,6) %Z(2,6) %Z(3,6) %Z(10,6)
* An explicit end past the defined entries is used as it stands: series 1
* grows to entry 12 (new entries 0) and series 7, out of the block that %Z
* shows, receives all 12 entries.
CMV 1 1 12 7
CPR 9 12 7
* A missing value becomes (0, 0); EVE makes the series circularly even.
SET X 4 4 = %NA
FREQUENCY 1 8
RTO(EVE) 1 8
# X
# 1
DISPLAY %Z(4,1) %Z(2,1) %Z(3,1) %Z(5,1) %Z(6,1) %Z(7,1) %Z(8,1)
RTO(NOLABEL,NOPAD) 2 3 5
# X
# 1
DISPLAY %Z(5,1) %Z(6,1)
* CCL with no list clears every complex series: printed as NA.
CCL
CPR 1 2
