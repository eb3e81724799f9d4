* Reads a dBase table of N records and ten numeric fields.
COMPUTE [INTEGER] N = 100000
ALLOCATE N
OPEN DATA data.dbf
DATA(FORMAT=DBF) /
DISPLAY C10(N)
