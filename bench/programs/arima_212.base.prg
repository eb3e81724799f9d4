* arima_212.prg without the estimation: the set-up whose time is taken off.
COMPUTE [INTEGER] N = 100000
ALLOCATE N
OPEN DATA arima212.csv
DATA(FORMAT=CDF,ORG=OBS) / Y
