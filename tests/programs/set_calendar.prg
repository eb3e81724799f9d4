CALENDAR(Q) 1990 1
ALLOCATE 12
SET X 1 12 = T
* the allocated length is the default range
SET Y = X{1}
DISPLAY Y(2) Y(12)
* the SMPL range is the default range
SMPL 3 6
SET W = T
DISPLAY W(2) W(3) W(6)
SST / X>>S
DISPLAY S %NOBS
SMPL
* a dated entry as a range end
SET D 1990:3 1991:2 = T
DISPLAY D(3) D(6)
* complex series made by FREQUENCY
FREQUENCY 2 8
CSET 1 = T
CSET(FIR=100.0) 2 1 4 = %Z(T-1,2)+%Z(T,1)*%Z(T,1)
DISPLAY %Z(2,1) %Z(1,2) %Z(4,2)
CSET(SMP=T>6,SCR) 1 = T*10
DISPLAY %Z(6,1) %Z(7,1)
