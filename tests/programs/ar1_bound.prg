* AR1 whose objective still falls at rho = 0.9999, the end of the search
* (log M1 on log GDP, US quarterly 1950-2000): HILU, PW and the grid that
* CORC falls back to stop there. The output says so (warning 1428), rho has
* no standard error (NA, and its row of %XXSYS is 0) and %CONVERGED is 0.
* Before, 0.9999 was reported as an estimate with a standard error. The fit
* at 0.9999 is R 4.2.2's, from ar1_bound.files/reference.csv
* (make_ar1_bound_reference.R).
CALENDAR(Q) 1950 1
ALLOCATE 2000:4
OPEN DATA usmacro.csv
DATA(FORMAT=CDF,ORG=OBS) / GDP M1
SET LM = LOG(M1)
SET LG = LOG(GDP)
AR1(METHOD=HILU) LM
# CONSTANT LG
DISPLAY "hilu" %RHO %CONVERGED %NOBS %XXSYS(3,3) %XXSYS(3,1) ABS(%RSS/0.026187764730341262-1)<=1.0E-8 $
  ABS(%BETA(1)/104.01868935073418-1)<=1.0E-6 ABS(%BETA(2)/0.15390478624385229-1)<=1.0E-6
AR1(METHOD=PW,NOPRINT) LM
# CONSTANT LG
DISPLAY "pw" %RHO %CONVERGED %NOBS ABS(%RSS/0.037685038367042054-1)<=1.0E-8 $
  ABS(%BETA(1)/0.45967759880297798-1)<=1.0E-6 ABS(%BETA(2)/0.65204825885833084-1)<=1.0E-6
* CORC with a tight criterion creeps towards 1 and falls back to the grid.
AR1(METHOD=CORC,CVCRIT=1.0E-9,NOPRINT) LM
# CONSTANT LG
DISPLAY "corc" %RHO %CONVERGED ABS(%BETA(1)/104.01868935073418-1)<=1.0E-6
* From 1951:1 still at the bound; from 1960:1 the minimum is inside (R:
* 0.998357): an estimate again, with a standard error, and %CONVERGED 1.
AR1(METHOD=HILU,NOPRINT) LM 1951:1 *
# CONSTANT LG
DISPLAY "1951" %RHO %CONVERGED %NOBS ABS(%BETA(1)/103.57288739752953-1)<=1.0E-6 $
  ABS(%BETA(2)/0.16517946532952232-1)<=1.0E-6 ABS(%RSS/0.026137126949038594-1)<=1.0E-8
AR1(METHOD=HILU,CVCRIT=1.0E-8) LM 1960:1 *
# CONSTANT LG
DISPLAY "1960" ABS(%RHO-0.99835737912220279)<=1.0E-6 %CONVERGED %XXSYS(3,3)>0 $
  ABS(%BETA(2)/0.13131204870059196-1)<=1.0E-4
* A gap (1975): HILU bridges it and still stops at the bound.
SMPL(SERIES=T<101.OR.T>104)
AR1(METHOD=HILU,NOPRINT) LM
# CONSTANT LG
DISPLAY "gap" %RHO %CONVERGED %NOBS ABS(%RSS/0.025939576745580735-1)<=1.0E-8 $
  ABS(%BETA(1)/104.18358264859188-1)<=1.0E-6 ABS(%BETA(2)/0.1521632027561583-1)<=1.0E-6
SMPL
* In a procedure, called in a loop: each run says it, and a fit inside the
* search between them resets %CONVERGED.
PROCEDURE BOUNDFIT START
TYPE INTEGER START
AR1(METHOD=HILU,NOPRINT) LM START *
# CONSTANT LG
DISPLAY "proc" START %RHO %CONVERGED
END
DO I=1,2
  @BOUNDFIT 1950:1
  @BOUNDFIT 1960:1
END DO I
