* The entries a SMPL(SERIES=...) leaves out are skipped wherever the SMPL applies.
ALLOCATE 20
SET X = 0
SET Y = 0
SMPL(SER=T<5.OR.T>15)
SET X = T
DISPLAY X(4) X(5) X(15) X(16)
SST / X>>S
DISPLAY S %NOBS
SST(MEA) / X>>S
DISPLAY S
SST(MIN) / X>>S
DISPLAY S %MINENT
* A range given on the instruction is masked too.
SET Y 3 18 = 1
SST / Y>>S
DISPLAY S %NOBS
* With SCRATCH the skipped entries become 0.
SET X = 1
SET(SCR) Y = T
DISPLAY Y(4) Y(5)
GSET Z = T*10
DISPLAY Z(4) Z(5)
* An SMP expression takes the place of the SMPL's mask.
SST(SMP=T<=6) / X>>S
DISPLAY S %NOBS
* Complex series run over the frequency entries, where the SMPL has no say.
FREQUENCY 1 8
CEQV 1
ZZ
CSET ZZ = %CMPLX(T,0)
DISPLAY ZZ(6)
* Cleared, every entry counts again.
SMPL
SST / X>>S
DISPLAY S %NOBS
