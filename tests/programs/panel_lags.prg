* A lag in a per-entry option expression (sample, spread, cluster, the SMPL
* series) that has no value at an entry drops that entry only; on a panel
* calendar a lag never reaches into the previous individual.
CALENDAR(PAN=4)
ALLOCATE 3//4
SET X = T
* X{1} > 4 holds at entries 6 to 8 and 10 to 12: the first of each
* individual has no lag.
LINREG(SMPL=X{1}>4) X
# CONSTANT
DISPLAY "smpl" %NOBS %BETA(1)==9.0
SMPL(SERIES=X{1}>4)
LINREG(NOPRINT) X
# CONSTANT
DISPLAY "smpl series" %NOBS
SMPL
LINREG(SPREAD=X{1},NOPRINT) X
# CONSTANT
DISPLAY "spread" %NOBS ABS(%BETA(1)/4.402804299197992-1)<1.0E-12
LINREG(CLUSTER=X{1}>5,ROBUST,NOPRINT) X
# CONSTANT
DISPLAY "cluster" %NOBS ABS(%STDERRS(1)/2.042752923427804-1)<1.0E-12
CALENDAR
ALLOCATE 12
SET X = T
LINREG(SMPL=X{1}>4,NOPRINT) X
# CONSTANT
DISPLAY "plain" %NOBS
