* Least absolute deviations: N observations, a constant and four regressors.
COMPUTE [INTEGER] N = 50000
ALLOCATE N
OPEN DATA lad.csv
DATA(FORMAT=CDF,ORG=OBS) / X1 X2 X3 X4 Y
RREG Y
# CONSTANT X1 X2 X3 X4
