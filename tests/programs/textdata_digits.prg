* Values of up to 17 significant digits and more, the ends of the range
* (1e309 and 1e-400 are out of it), zeros and exponents, read from CDF
* files by observation and by variable, and written back as the shortest
* text that reads as the same double: every bit read shows.
ALLOCATE 7
OPEN DATA digits.csv
DATA(FORMAT=CDF,ORG=OBS) /
DISPLAY *.################ A(1) B(1) C(1)
COPY(UNIT=OUTPUT,FORMAT=CDF,ORG=OBS) / A B C
ALLOCATE 40
OPEN DATA random.csv
DATA(FORMAT=CDF,ORG=OBS) /
COPY(UNIT=OUTPUT,FORMAT=CDF,ORG=OBS) / A B C
ALLOCATE 4
OPEN DATA rows.csv
DATA(FORMAT=CDF,ORG=VAR) /
COPY(UNIT=OUTPUT,FORMAT=CDF,ORG=OBS) / X Y
