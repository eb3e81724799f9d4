* Reads N rows of five REAL columns from SQLite through ODBC.
COMPUTE [INTEGER] N = 100000
ALLOCATE N
OPEN ODBC molvbench
DATA(FORMAT=ODBC,SQL="select a, b, c, d, e from q") /
DISPLAY D(N)
