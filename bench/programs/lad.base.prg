* lad.prg without the regression: the set-up whose time is taken off.
COMPUTE [INTEGER] N = 50000
ALLOCATE N
OPEN DATA lad.csv
DATA(FORMAT=CDF,ORG=OBS) / X1 X2 X3 X4 Y
