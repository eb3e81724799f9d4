* AR1 by Cochrane-Orcutt where rho creeps towards 1 (log consumption on log
* income, US quarterly 1950-2000) and the criterion is tight: rho still moves
* after the iterations' bound, which is said, and the grid search (HILU's
* sum of squares) gives the fit. Before, the last iterate was reported as a
* normal fit.
CALENDAR(Q) 1950 1
ALLOCATE 2000:4
OPEN DATA usmacro.csv
DATA(FORMAT=CDF,ORG=OBS) / CONSUMPTION DPI
SET LC = LOG(CONSUMPTION)
SET LY = LOG(DPI)
AR1(METHOD=CORC,NOPRINT,CVCRIT=1e-9) LC
# CONSTANT LY
DISPLAY "corc" *.######## %RHO %RSS
AR1(METHOD=HILU,NOPRINT) LC
# CONSTANT LY
DISPLAY "hilu" *.######## %RHO %RSS
* With the default criterion the iteration stops where its steps are small.
AR1(METHOD=CORC,NOPRINT) LC
# CONSTANT LY
DISPLAY "corc" *.######## %RHO %RSS
