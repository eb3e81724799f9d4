* PORTABLE files of a panel and of an intraday calendar read back in place.
* Three firms of four years; the series starts in the first firm's second year.
CALENDAR(A,PANEL=4) 1990
ALLOCATE 12
SET P 2 11 = T + 1.0/3
SET P 6 6 = %NA
SET P0 = P
COPY(UNIT=OUTPUT,FORMAT=PORTABLE) / P
OPEN COPY panel.por
COPY(FORMAT=PORTABLE) / P
CLOSE COPY
CLEAR P
OPEN DATA panel.por
DATA(FORMAT=PORTABLE) / P
SET D = P - P0
PRINT / P0 P D
* Into a new data file: the series keeps its panel calendar.
DEDIT(NEW) panel.mol
OPEN DATA panel.por
STORE(CONVERT=PORTABLE)
CATALOG(FULL)
QUIT
* Three readings a month, the series from the third reading of January 2000.
CALENDAR(M,PPD=3) 2000 1
ALLOCATE 12
SET H 3 11 = 10 * T + 0.125
COPY(UNIT=OUTPUT,FORMAT=PORTABLE) / H
OPEN COPY hours.por
COPY(FORMAT=PORTABLE) / H
CLOSE COPY
* Read under a calendar starting two months earlier: the dates stay put.
CALENDAR(M,PPD=3) 1999 11
ALLOCATE 18
CLEAR H
OPEN DATA hours.por
DATA(FORMAT=PORTABLE) / H
PRINT 1 18 H
* Read monthly: each month the mean of its readings.
CALENDAR(M) 1999 12
ALLOCATE 6
CLEAR H
OPEN DATA hours.por
DATA(FORMAT=PORTABLE) / H
PRINT 1 6 H
* A quarterly file read under two readings a quarter: each holds its quarter.
CALENDAR(Q) 2000 1
ALLOCATE 6
SET G 2 5 = T
OPEN COPY g.por
COPY(FORMAT=PORTABLE) / G
CLOSE COPY
CALENDAR(Q,PPD=2) 1999 4
ALLOCATE 14
CLEAR G
OPEN DATA g.por
DATA(FORMAT=PORTABLE) / G
PRINT 1 14 G
* A panel file does not say where each firm's years start: without a panel
* calendar of that frequency it cannot be read.
OPEN DATA panel.por
DATA(FORMAT=PORTABLE) / P
