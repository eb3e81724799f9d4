* Reads a CSV file of ten rows, each a series' name and its N values (by
* variable).
COMPUTE [INTEGER] N = 1000000
ALLOCATE N
OPEN DATA data_rows.csv
DATA(FORMAT=CDF,ORG=VAR) /
DISPLAY "RESULT" *.############ C1(N) C2(N) C3(N) C4(N) C5(N) C6(N) C7(N) C8(N) C9(N) C10(N)
