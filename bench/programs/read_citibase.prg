* Reads N monthly Citibase series of 500 values each (4-byte floats).
COMPUTE [INTEGER] N = 1000
CALENDAR(M) 1960 1
ALLOCATE 500
SOURCE read.src
DISPLAY S1(500)
