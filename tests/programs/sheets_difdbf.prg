* DIF and dBase tables: written by COPY and read back by DATA, files written
* by other programs.
CALENDAR(D) 2010 1 4
ALLOCATE 5
SET A = 1.5
SET A 3 3 = %NA
SET B = 1E20
COMPUTE B(2) = -0.125
COMPUTE B(4) = 1.0/3
OPEN COPY out.dif
COPY(FORMAT=DIF,ORG=OBS,DATES) / A B
OPEN COPY out.dbf
COPY(FORMAT=DBF,ORG=VAR,DATES) / A B
CLOSE COPY
SET A = 0
SET B = 0
OPEN DATA out.dif
DATA(FORMAT=DIF,ORG=OBS) /
PRINT / A B
DISPLAY B(1) B(4)-1.0/3
SET A = 0
SET B = 0
OPEN DATA out.dbf
DATA(FORMAT=DBF) /
PRINT / A B
DISPLAY B(1) B(4)-1.0/3
* By variable the DIF file's first tuple holds the dates.
OPEN COPY var.dif
COPY(FORMAT=DIF,ORG=VAR,DATES) / A B
SET A = 0
SET B = 0
OPEN DATA var.dif
DATA(FORMAT=DIF,ORG=VAR) /
PRINT / A B
* A dBase table whose first field is a date of month starts is monthly.
CALENDAR(M) 2010 1
ALLOCATE 2010:6
OPEN DATA monthly.dbf
DATA(FORMAT=DBF,VERBOSE) /
PRINT / PRICE VOLUME
* A quarterly COPY writes its date labels into a character field DATE.
CALENDAR(Q) 1990 1
ALLOCATE 1990:3
SET Q = 2.5
OPEN COPY quarter.dbf
COPY(FORMAT=DBF,DATES) / Q
CLOSE COPY
SET Q = 0
OPEN DATA quarter.dbf
DATA(FORMAT=DBF) /
PRINT / Q
* Files of other programs: gnumeric's DIF, undated.
CALENDAR
ALLOCATE 3
OPEN DATA gnumeric.dif
DATA(FORMAT=DIF,ORG=OBS) /
PRINT / GDP CPI
* A tuple one item short is reported alone.
ALLOCATE 3
OPEN DATA short.dif
DATA(FORMAT=DIF,ORG=OBS) /
PRINT / A B
* A report table exported to dBase: character fields of the column widths.
REPORT(ACTION=DEFINE)
REPORT(ATROW=1, ATCOL=1) "Growth" 1.25
REPORT(ATROW=2, ATCOL=1) "Inflation" 40000
OPEN COPY report.dbf
REPORT(ACTION=SHOW, FORMAT=DBF, UNIT=COPY)
CLOSE COPY
OPEN COPY report.dif
REPORT(ACTION=SHOW, FORMAT=DIF, UNIT=COPY)
CLOSE COPY
* Read back: the number column holds numbers, the label column no numbers.
CALENDAR
ALLOCATE 2
OPEN DATA report.dbf
DATA(FORMAT=DBF) /
PRINT / F2
* A DIF header that claims 65,000 columns: one warning with the count of the
* cells the tuple lacks.
OPEN DATA wide.dif
DATA(FORMAT=DIF,ORG=VAR) /
PRINT 1 3 X
