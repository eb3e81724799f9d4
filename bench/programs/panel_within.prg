* Fixed effects (within) regression of Y on X1 and X2, N individuals x 20 periods.
COMPUTE [INTEGER] N = 10000
CALENDAR(PAN=20)
ALLOCATE N//20
OPEN DATA panel.csv
DATA(FORMAT=CDF,ORG=OBS) / Y X1 X2
PREGRESS(NOPRINT) Y
# X1 X2
DISPLAY %BETA
