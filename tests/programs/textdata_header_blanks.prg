* A header of names set off by commas or tabs, as spreadsheets write it,
* keeps the blanks inside a name ("gdp growth" is the column GDP_GROWTH);
* the columns after it keep their places. Blanks around a separator and a
* header of names set off by blanks alone are read as before.
CALENDAR(A) 1990
ALLOCATE 1992:1
OPEN DATA sheet.csv
DATA(FORMAT=CDF,ORG=OBS) /
PRINT / YEAR GDP_GROWTH INFLATION CPI
CLEAR
* The same file as PRN, and from the second year on.
OPEN DATA sheet.csv
DATA(FORMAT=PRN,ORG=OBS) 1991:1 1992:1
PRINT 1991:1 1992:1 YEAR GDP_GROWTH INFLATION CPI
CLEAR
* Dated rows under a label over the date column.
CALENDAR(Q) 1990 1
ALLOCATE 1990:3
OPEN DATA dated.csv
DATA(FORMAT=CDF,ORG=OBS) /
PRINT / REAL__GDP UNEMPLOYMENT_RATE
CLEAR
* Tab-separated.
CALENDAR
ALLOCATE 2
OPEN DATA tabs.txt
DATA(FORMAT=PRN,ORG=OBS) /
PRINT / X_VALUE Y_VALUE
CLEAR
* Names set off by blanks alone: three columns, as before.
OPEN DATA blanks.prn
DATA(FORMAT=PRN,ORG=OBS) /
PRINT / X Y Z
CLEAR
* 3,000 rows, a quoted name holding a comma; the first, middle and last rows
* and a range past the first entry.
ALLOCATE 3000
OPEN DATA long.csv
DATA(FORMAT=CDF,ORG=OBS) /
DISPLAY *.### ID(1) UNIT_PRICE(1) QUANTITY_SOLD(1) NET__TOTAL(1)
DISPLAY *.### ID(1500) UNIT_PRICE(1500) QUANTITY_SOLD(1500) NET__TOTAL(1500)
DISPLAY *.### ID(3000) UNIT_PRICE(3000) QUANTITY_SOLD(3000) NET__TOTAL(3000)
CLEAR
OPEN DATA long.csv
DATA(FORMAT=CDF,ORG=OBS) 11 20 UNIT_PRICE
DISPLAY *.### UNIT_PRICE(11) UNIT_PRICE(20)
