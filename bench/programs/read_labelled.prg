* Reads a CSV file of N rows and ten numeric columns under row labels (R's
* write.csv: the first column quoted row names under an empty header cell).
* EXPECTED MESSAGE The first column has no name: its row labels are skipped
COMPUTE [INTEGER] N = 1000000
ALLOCATE N
OPEN DATA data_labelled.csv
DATA(FORMAT=CDF,ORG=OBS) /
DISPLAY "RESULT" *.############ C1(N) C2(N) C3(N) C4(N) C5(N) C6(N) C7(N) C8(N) C9(N) C10(N)
