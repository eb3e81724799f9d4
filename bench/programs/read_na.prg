* Reads a CSV file of N rows of two columns with NA in every tenth field,
* as R's write.csv writes missing values, with the default threads; its
* twin read_na_one reads it on one thread, which the threads must not lose
* to (a run of plain lines stops every few lines).
COMPUTE [INTEGER] N = 2000000
ALLOCATE N
OPEN DATA na.csv
DATA(FORMAT=CDF,ORG=OBS) /
DISPLAY "RESULT" *.## X(1) Y(1) X(N) Y(N-1)
