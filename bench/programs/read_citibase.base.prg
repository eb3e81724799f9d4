* read_citibase without the reading.
COMPUTE [INTEGER] N = 1000
CALENDAR(M) 1960 1
ALLOCATE 500
DISPLAY N
