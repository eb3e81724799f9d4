* Series through the native data file: 24 months written by COPY, read back
* under a quarterly calendar (averages), and a listed name not in the file.
CALENDAR(M) 2019 1
ALLOCATE 2020:12
SET X = T
OPEN COPY months.mol
COPY(FORMAT=MOL) / X
CALENDAR(Q) 2019 1
ALLOCATE 2020:4
CLEAR X
OPEN DATA months.mol
DATA(FORMAT=MOL) / X NOSUCH
PRINT / X
