* Reads a one-column CSV file of N lines whole (50 MB): the reader's memory
* beside the N values it keeps.
COMPUTE [INTEGER] N = 25000000
ALLOCATE N
OPEN DATA column.csv
DATA(FORMAT=CDF,ORG=OBS) / X
DISPLAY "RESULT" X(1) X(N)
