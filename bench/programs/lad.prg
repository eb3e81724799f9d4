* Least absolute deviations: N observations, a constant and four regressors.
* RESULT TOLERANCE 1e-8
COMPUTE [INTEGER] N = 50000
ALLOCATE N
OPEN DATA lad.csv
DATA(FORMAT=CDF,ORG=OBS) / X1 X2 X3 X4 Y
RREG(NOPRINT) Y
# CONSTANT X1 X2 X3 X4
DISPLAY "RESULT" *.############ %BETA
