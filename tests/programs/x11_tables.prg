* X11 tables at the short print level on AirPassengers (monthly) and UKgas
* (quarterly), written by make_x11_reference.R.
CALENDAR(M) 1949 1
ALLOCATE 1960:12
OPEN DATA airpass.csv
DATA(FORMAT=CDF,ORG=OBS) / AIRPASS
CLOSE DATA
X11(MUL,PRI=SHO) AIRPASS / SA FAC
CALENDAR(Q) 1960 1
ALLOCATE 1989:4
OPEN DATA ukgas.csv
DATA(FORMAT=CDF,ORG=OBS) / UKGAS
CLOSE DATA
X11(MUL,PRI=SHO) UKGAS / SAQ FACQ
* Forecast factors: the last year's pattern plus half its last change.
SET D 1987:1 1989:4 = ABS(FACQ-(1.5*FACQ{4}-0.5*FACQ{8}))
EXTREMUM(NOPRINT) D 1987:1 1989:4
DISPLAY %MAXIMUM<1.0E-12
