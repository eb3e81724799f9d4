* x11.prg without the adjustments: the set-up whose time is taken off.
COMPUTE [INTEGER] N = 200
CALENDAR(M) 1950 1
ALLOCATE 2002:12
OPEN DATA x11.csv
DATA(FORMAT=CDF,ORG=OBS) 1950:1 1999:12 Y
