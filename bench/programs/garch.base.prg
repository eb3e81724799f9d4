* garch.prg without the estimation: the set-up whose time is taken off.
COMPUTE [INTEGER] N = 10000
ALLOCATE N
OPEN DATA garch.csv
DATA(FORMAT=CDF,ORG=OBS) / R
