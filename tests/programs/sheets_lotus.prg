* Lotus worksheets: WK1 and WK3 files written by hand (no Debian program
* writes them; ssconvert's readings are kept with the script), and WK1 files
* written by COPY and read back.
* Names in row 0, day counts formatted as dates in column A, a gap in CPI.
CALENDAR(M) 1990 1
ALLOCATE 1990:4
OPEN DATA dated.wk1
DATA(FORMAT=WK1,ORG=OBS,VERBOSE) /
PRINT / GDP CPI
* The same under two title rows.
SET GDP = 0
OPEN DATA titled.wk1
DATA(FORMAT=WKS,ORG=OBS,SKIPS=2) /
PRINT / GDP
* WK3: 10-byte values (0.1, a missing one), every small-number factor, dates
* from the column format; the cell of a second sheet ends the reading.
CALENDAR(D) 1990 1 1 7
ALLOCATE 8
OPEN DATA values.wk3
DATA(FORMAT=WK3,ORG=OBS) /
PRINT / TENTH SMALL INT
DISPLAY TENTH(1)-0.1 SMALL(3)-0.15
* COPY of two 5-day series, read back; 40000 is a NUMBER, 123 an INTEGER.
CALENDAR(D) 2010 1 4
ALLOCATE 5
SET X = 1.5
SET X 3 3 = %NA
SET Y = 40000
COMPUTE Y(2) = 123
COMPUTE Y(4) = 1.0/3
OPEN COPY out.wk1
COPY(FORMAT=WKS,ORG=OBS,DATES) / X Y
CLOSE COPY
SET X = 0
SET Y = 0
OPEN DATA out.wk1
DATA(FORMAT=WKS,ORG=OBS) /
PRINT / X Y
DISPLAY Y(4)-1.0/3
* A quarterly calendar writes its dates as labels.
CALENDAR(Q) 1990 1
ALLOCATE 1990:3
SET Q = 2.5
OPEN COPY quarter.wk1
COPY(FORMAT=WKS,ORG=OBS,DATES) / Q
CLOSE COPY
SET Q = 0
OPEN DATA quarter.wk1
DATA(FORMAT=WKS,ORG=OBS) /
PRINT / Q
* A report table exported to WK1.
REPORT(ACTION=DEFINE)
REPORT(ATROW=1, ATCOL=1) "Growth" 1.25
REPORT(ATROW=2, ATCOL=1) "Inflation" 40000
OPEN COPY report.wk1
REPORT(ACTION=SHOW, FORMAT=WKS, UNIT=COPY)
CLOSE COPY
CALENDAR
ALLOCATE 2
OPEN DATA report.wk1
DATA(FORMAT=WKS,ORG=VAR) /
PRINT / GROWTH INFLATION
* By variable the dates of a daily or weekly series are date cells along the
* first row, and read back as dates.
CALENDAR(D) 2010 1 4
ALLOCATE 5
SET X = 1.5
SET X 3 3 = %NA
OPEN COPY var.wk1
COPY(FORMAT=WKS,ORG=VAR,DATES) / X
CLOSE COPY
SET X = 0
OPEN DATA var.wk1
DATA(FORMAT=WKS,ORG=VAR) /
PRINT / X
CALENDAR(W) 2010 1 4
ALLOCATE 3
SET W = T*0.5
OPEN COPY week.wk1
COPY(FORMAT=WKS,ORG=VAR,DATES) / W
CLOSE COPY
SET W = 0
OPEN DATA week.wk1
DATA(FORMAT=WKS,ORG=VAR) /
PRINT / W
* A worksheet is not a workbook: reading it as one ends the program.
OPEN DATA week.wk1
DATA(FORMAT=XLS,ORG=VAR) /
