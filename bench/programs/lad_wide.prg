* Least absolute deviations: N observations, a constant and nine regressors
* (twin: gretl's quantreg at the median).
* RESULT TOLERANCE 1e-8
COMPUTE [INTEGER] N = 100000
ALLOCATE N
OPEN DATA lad_wide.csv
DATA(FORMAT=CDF,ORG=OBS) / X1 X2 X3 X4 X5 X6 X7 X8 X9 Y
RREG(NOPRINT) Y
# CONSTANT X1 X2 X3 X4 X5 X6 X7 X8 X9
DISPLAY "RESULT" *.############ %BETA
