* The first ten values of a one-column CSV file of N lines (200 MB): the
* table is sized by a pass over every line, but nothing is kept of them.
* The file's pages are let go once sorted: far under the file's size.
* PEAK AT MOST 250 MB
COMPUTE [INTEGER] N = 100000000
ALLOCATE 10
OPEN DATA column.csv
DATA(FORMAT=CDF,ORG=OBS) 1 10 X
DISPLAY "RESULT" X(1) X(10)
