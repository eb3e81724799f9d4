* Windows of a series near 2**30: each variance comes from deviations, so
* nothing cancels away (sums of squares would give 0 here).
ALLOCATE 20
SET X = 2**30+0.25*%MOD(T,3)
MVSTATS(VARIANCE=V,MEAN=M) X
DISPLAY ABS(V(5)-0.04375)<=1E-12*0.04375 ABS(V(6)-0.0625)<=1E-12*0.0625 ABS(V(7)-0.04375)<=1E-12*0.04375
DISPLAY *.######## M(6) V(6)
* Values that differ in the ninth digit, as in NIST's NumAcc4: no window
* variance is negative and each is within 1e-7 (relative) of 0.012.
ALLOCATE 1000
SET Y = 10000000.2+0.1*(-1)**T
MVSTATS(VARIANCE=VY) Y
SST(MIN) 5 1000 VY>>LOWEST
SST(MAX) 5 1000 ABS(VY-0.012)>>WORST
DISPLAY LOWEST>0 WORST<=1.2E-9
