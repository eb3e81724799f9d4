* Reads a one-column CSV file of N lines whole (50 MB): the reader's memory
* beside the N values it keeps.
* The values alone are 191 MB (8 bytes a value, four times the file's
* size); the reader's own share of the peak is the rest.
* PEAK AT MOST 215 MB
COMPUTE [INTEGER] N = 25000000
ALLOCATE N
OPEN DATA column.csv
DATA(FORMAT=CDF,ORG=OBS) / X
DISPLAY "RESULT" X(1) X(N)
