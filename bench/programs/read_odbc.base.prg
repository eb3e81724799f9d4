* read_odbc without the reading.
COMPUTE [INTEGER] N = 100000
ALLOCATE N
OPEN ODBC molvbench
DISPLAY N
