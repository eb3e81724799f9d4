* Citibase data sets: the key file's record gives the range and the first
* value; the values are 4-byte floats, read as the doubles they widen to.
CALENDAR(Q) 1960 1
ALLOCATE 1990:4
DATA(FORMAT=CITIBASE) / gnp
DISPLAY *.############ GNP(1) GNP(2) GNP(124)
SSTATS / GNP>>TOTAL
DISPLAY *.############ TOTAL
STATISTICS(NOPRINT) GNP
DISPLAY %NOBS
* Names match in any case; a name missing from its key file (1830) and
* damaged records (1864) are skipped, and the reading goes on.
CALENDAR(M) 1989 1
ALLOCATE 1990:12
DATA(FORMAT=DRI) / NOSUCH freq7 Backward pastend zero farrec Ip
PRINT 1989:10 1990:3 IP
* Key names stop at 13 characters; annual periods of 0 are the year.
CALENDAR(A) 1985
ALLOCATE 1990:1
DATA(FORMAT=CIT) / pop averyverylongname
DATA(FORMAT=CIT) / averyverylongn
* Floats that are no numbers read as NA.
DATA(FORMAT=CIT) / notnumbers
PRINT 1987:1 1990:1 POP AVERYVERYLONGN NOTNUMBERS
