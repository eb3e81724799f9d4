* Random effects regression of Y on X1 and X2 (variance components from the
* within fit), N individuals x 20 periods.
COMPUTE [INTEGER] N = 10000
CALENDAR(PAN=20)
ALLOCATE N//20
OPEN DATA panel.csv
DATA(FORMAT=CDF,ORG=OBS) / Y X1 X2
PREGRESS(METHOD=RANDOM,NOPRINT) Y
# CONSTANT X1 X2
DISPLAY %BETA
