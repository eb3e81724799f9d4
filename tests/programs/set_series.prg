SET X 1 12 = T
* lags: entry 1 has no X{1}, so Y(1) is missing
SET Y 1 12 = X{1}*2
DISPLAY X(1) X(12) Y(1) Y(2) Y(12)
* the default range is the length the first SET set
SET W = T*10
DISPLAY W(1) W(12)
* missing values propagate through arithmetic
SET M = %NA
SET P = X+M
DISPLAY P(3)
* SMP skips entries where the mask is zero; SCR leaves 0 there
SET Q = 5
SET(SMP=T>6) Q = T
DISPLAY Q(5) Q(7)
SET R = 5
SET(SMP=T>6,SCR) R = T
DISPLAY R(5) R(7)
* recursion sees earlier entries; SCR sees the old values
SET A 1 5 = 1
SET A 2 5 = A{1}+1
DISPLAY A(5)
SET B 1 5 = 1
SET(SCR) B 2 5 = B{1}+1
DISPLAY B(5)
* FIR sets the first entry only
SET(FIR=100) C 1 3 = C{1}+1
DISPLAY C(1) C(3)
SET(FIR=7) D 4 4 = %NA
DISPLAY D(4)
* SST: sums, means, products, extremes
SST 1 12 X>>S X*2>>S2
DISPLAY S S2 %NOBS
SST(MEA) 1 12 X>>S
DISPLAY S
SST(PRO) 1 4 X>>S
DISPLAY S
SET E = (T-6)**2
SST(MAX) 1 12 E>>S
DISPLAY S %MAXENT
SST(MIN) 1 12 E>>S
DISPLAY S %MINENT
SET F = 3
SST(MAX) / F>>S
DISPLAY S %MAXENT
* a missing value is neither the maximum nor the minimum
SST(MIN) 1 12 Y>>S
DISPLAY S %MINENT %NOBS
* nothing selected: a sum is 0, a product missing
SST(SMP=T>20) 1 12 X>>S
DISPLAY S %NOBS
SST(SMP=T>20,PRO) 1 12 X>>S
DISPLAY S
SST(SMP=T<=3) 1 12 X>>S
DISPLAY S %NOBS
