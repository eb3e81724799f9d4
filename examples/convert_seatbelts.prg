* Frequency conversion: monthly road casualties in Great Britain, 1969 to
* 1984 (R's Seatbelts), made quarterly inside the workspace: drivers killed
* or seriously injured as quarterly totals, the petrol price as quarterly
* averages, the seat-belt law dummy (in force from February 1983) as the
* first and the last month of each quarter. It reproduces these lines of R:
*   sb <- read.csv("data/seatbelts.csv")
*   m <- ts(sb[, c("drivers", "PetrolPrice", "law")], start = 1969, frequency = 12)
*   aggregate(m[, "drivers"], nfrequency = 4, FUN = sum)
*   aggregate(m[, "PetrolPrice"], nfrequency = 4, FUN = mean)
*   aggregate(m[, "law"], nfrequency = 4, FUN = function(x) x[1])   # and x[3]
* The CSV file's dates are in its second column (the first holds R's row
* names), so the file reads as undated: the series are read under a monthly
* calendar, stored with it in a data file of the program's own, and read
* back under a quarterly calendar, which converts them (COMPACT= chooses how).
CALENDAR(M) 1969 1
ALLOCATE 1984:12
OPEN DATA data/seatbelts.csv
DATA(FORMAT=CDF,ORG=OBS) / DRIVERS PETROLPRICE LAW
CLOSE DATA
STATISTICS(NOPRINT) DRIVERS
COMPUTE MONTHLYTOTAL = %MEAN*%NOBS
* A new data file of the program's own keeps each series' calendar.
DEDIT(NEW) seatbelts.mol
STORE DRIVERS PETROLPRICE LAW
SAVE
* The workspace becomes quarterly: DATA converts each monthly series to it.
CALENDAR(Q) 1969 1
ALLOCATE 1984:4
OPEN DATA seatbelts.mol
DATA(FORMAT=MOL,COMPACT=SUM,VERBOSE) / DRIVERS
DATA(FORMAT=MOL,COMPACT=AVERAGE) / PETROLPRICE
DATA(FORMAT=MOL,COMPACT=FIRST) / LAW
SET LAWFIRST = LAW
DATA(FORMAT=MOL,COMPACT=LAST) / LAW
CLOSE DATA
PRINT 1982:1 1984:4 DRIVERS PETROLPRICE LAWFIRST LAW
DISPLAY "KEY drivers_1969q1" *.############### DRIVERS(1969:1)
DISPLAY "KEY drivers_1983q1" *.############### DRIVERS(1983:1)
DISPLAY "KEY drivers_1984q4" *.############### DRIVERS(1984:4)
DISPLAY "KEY petrol_1969q1" *.############### PETROLPRICE(1969:1)
DISPLAY "KEY petrol_1984q4" *.############### PETROLPRICE(1984:4)
DISPLAY "KEY law_first_1983q1" *.############### LAWFIRST(1983:1)
DISPLAY "KEY law_last_1983q1" *.############### LAW(1983:1)
* The quarterly totals add up to the monthly total. DRIVERS still holds
* its monthly values past entry 64 (a new calendar does not shorten a
* series): the range says which entries are the quarters.
STATISTICS(NOPRINT) DRIVERS 1969:1 1984:4
DISPLAY "KEY quarters" %NOBS
DISPLAY "KEY total_change" *.############### %MEAN*%NOBS-MONTHLYTOTAL
