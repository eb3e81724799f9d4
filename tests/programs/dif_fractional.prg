* A fractional difference with CENTER or STANDARDIZE works on the centred
* (or standardised) series; fracdiff's diffseries (R 4.2.2) gives the values
* (tests/instructions/data/make_fracdiff_reference.R).
ALLOCATE 4
SET Y 1 4 = T
DIF(D=0.5,CENTER) Y / YF
DISPLAY YF(1) YF(2) YF(3) YF(4) %MEAN
DIF(D=0.5,STANDARDIZE) Y / YS
DISPLAY ABS(YS(1)+1.1618950038622251)<=1.0E-15 ABS(YS(2)-0.1936491673103708)<=1.0E-15
DISPLAY ABS(YS(3)-0.72618437741389064)<=1.0E-15 ABS(YS(4)-1.0892765661208359)<=1.0E-15
DISPLAY ABS(%VARIANCE-1.6666666666666667)<=1.0E-15
* A negative order: the running sums of the (d + 1)-th difference.
DIF(D=-0.3,CENTER) Y / YN
DISPLAY ABS(YN(1)+1.5)<=1.0E-15 ABS(YN(2)+0.95)<=1.0E-15 ABS(YN(3)-0.0575)<=1.0E-15 ABS(YN(4)-1.32825)<=1.0E-14
