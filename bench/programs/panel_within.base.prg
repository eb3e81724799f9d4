* panel_within.prg without the estimation: the set-up whose time is taken off.
COMPUTE [INTEGER] N = 10000
CALENDAR(PAN=20)
ALLOCATE N//20
OPEN DATA panel.csv
DATA(FORMAT=CDF,ORG=OBS) / Y X1 X2
