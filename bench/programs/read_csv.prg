* Reads a CSV file of N rows and ten numeric columns.
COMPUTE [INTEGER] N = 1000000
ALLOCATE N
OPEN DATA data.csv
DATA(FORMAT=CDF,ORG=OBS) /
DISPLAY C10(N)
