* Reads a CSV file of N rows of three values of 17 significant digits on one
* thread (fread's twin uses one too); read_digits_threads reads it with the
* default threads.
* ENVIRONMENT MOLV_THREADS=1
COMPUTE [INTEGER] N = 10000000
ALLOCATE N
OPEN DATA digits.csv
DATA(FORMAT=CDF,ORG=OBS) /
DISPLAY "RESULT" *.################ A(1) B(1) C(1) A(N) B(N) C(N)
