* read_digits with the default threads (fread's twin with its own default).
COMPUTE [INTEGER] N = 10000000
ALLOCATE N
OPEN DATA digits.csv
DATA(FORMAT=CDF,ORG=OBS) /
DISPLAY "RESULT" *.################ A(1) B(1) C(1) A(N) B(N) C(N)
