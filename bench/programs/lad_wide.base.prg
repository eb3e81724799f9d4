* lad_wide.prg without the regression: the set-up whose time is taken off.
COMPUTE [INTEGER] N = 100000
ALLOCATE N
OPEN DATA lad_wide.csv
DATA(FORMAT=CDF,ORG=OBS) / X1 X2 X3 X4 X5 X6 X7 X8 X9 Y
