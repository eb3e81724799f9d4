* Reads an Excel sheet of N rows and ten numeric columns (names in row 1).
COMPUTE [INTEGER] N = 60000
ALLOCATE N
OPEN DATA data.xls
DATA(FORMAT=XLS,ORG=OBS) /
DISPLAY C10(N)
