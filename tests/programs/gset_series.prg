* GSET on a REAL series, as SET would
SET X 1 4 = T
GSET X 2 4 = X{1}*3
DISPLAY X(2) X(4)
* a series of INTEGER and the SMP mask
DECLARE SERIES[INTEGER] SI
GSET(SMP=T<>2) SI 1 4 = T*2
DISPLAY SI(1) SI(2) SI(4)
* a series of arrays: each entry holds its own copy
DECLARE VECTOR V2
DIMENSION V2(2)
COMPUTE V2(1) = 2.0
COMPUTE V2(2) = 4.0
DECLARE SERIES[VECTOR] SV
GSET SV 1 3 = V2
COMPUTE V2(1) = 9.0
GSET SV 3 3 = V2
DECLARE VECTOR W
COMPUTE W = SV(1)
DISPLAY W
COMPUTE W = SV(3)
DISPLAY W
* a new name becomes a REAL series
GSET NEWS 1 3 = T
SET NEWS 4 4 = NEWS{1}+1
DISPLAY NEWS(3) NEWS(4)
* a variable that is not a series is refused
COMPUTE R = 1.0
GSET R 1 3 = T
