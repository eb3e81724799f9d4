* Pairs resampling through an INTEGER index series, and regressions on the
* resampled series. Entries are gathered a run at a time; an index entry with
* no value, a shifted index and an index read inside a larger expression keep
* their entry-by-entry values. The regressions store their residuals into a
* series that a lag of the regressors reads, and skip missing entries.
ALLOCATE 600
SET X = SIN(T)+0.01*T
SET Y = COS(T)+X
SEED 20240101
BOOT DRAW 1 600
BOOT D2 20 580
SET BX = X(DRAW(T))
SET BY = Y(DRAW(T))
SET SH = X(DRAW(T)+1)+2.0*Y(D2(T))
SET PART 10 590 = %IF(T>300, X(D2(T)), Y(DRAW(T)-5))
DISPLAY DRAW(1) DRAW(300) DRAW(600) BX(1) BX(600) BY(300)
DISPLAY *.######## SH(1) SH(19) SH(20) SH(300) SH(580) SH(581) SH(600)
DISPLAY *.######## PART(10) PART(300) PART(301) PART(590)
SST / BX>>SBX X(DRAW(T))*Y(D2(T))>>SXY
DISPLAY %NOBS *.######## SBX SXY
* Bootstrap slopes: the same draws each time the seed is set again.
DECLARE VECTOR SLOPES(3)
DO B=1,3
 SEED 77
 IF B==3
  SEED 78
 BOOT DRAW 1 600
 SET BX = X(DRAW(T))
 SET BY = Y(DRAW(T))
 LINREG(NOPRINT) BY
 # CONSTANT BX
 COMPUTE SLOPES(B) = %BETA(2)
END DO B
DISPLAY *.############ SLOPES(1) SLOPES(2) SLOPES(3) %RSS %RSQUARED %DURBIN %NOBS
* The residuals written into X, which the regression reads at lags 1 and 2.
SET Z = X
LINREG(NOPRINT) Y 3 600 Z
# CONSTANT Z{1} Z{2}
DISPLAY *.############ Z(3) Z(4) Z(100) Z(600) %RSS %RSQUARED %DURBIN
* Missing entries of a lagged regressor are skipped.
SET W = %IF(T==50.OR.T==257.OR.T==512, %NA, X)
LINREG Y 1 600 R
# CONSTANT W{1} X
DISPLAY *.############ R(1) R(2) R(51) R(52) R(258) R(600) %RSS %NOBS %NMISS
