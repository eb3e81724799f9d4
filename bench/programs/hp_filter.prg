* The Hodrick-Prescott trend (lambda 1600) of a series of N entries.
COMPUTE [INTEGER] N = 1000000
ALLOCATE N
SET Y = SIN(T/100.0)*10 + 0.001*T + COS(T*0.37)
FILTER(TYPE=HP,TUNE=1600) Y / HPT
DISPLAY "RESULT" *.############ HPT(1) HPT(N/2) HPT(N)
