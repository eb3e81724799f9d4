* A comma-separated file converted into a data file: every series with the
* calendar its dates give, undated tables under the workspace calendar.
CALENDAR(M) 2000 1
DEDIT(NEW) conv.mol
OPEN DATA macro.csv
STORE(CONVERT=CDF,ORG=OBS)
CLOSE DATA
OPEN DATA plain.prn
STORE(CONVERT=PRN,ORG=OBS,LIKE="B*")
CATALOG(FULL)
SAVE
QUIT
* Read back under a quarterly calendar.
CALENDAR(Q) 2019 1
ALLOCATE 2021:4
OPEN DATA conv.mol
DATA(FORMAT=MOL) / GDP CPI UNRATE
PRINT 2020:1 2020:3 GDP CPI UNRATE
CALENDAR(M) 2000 1
ALLOCATE 2000:3
CLOSE DATA
OPEN DATA conv.mol
DATA(FORMAT=MOL) / B
PRINT / B
