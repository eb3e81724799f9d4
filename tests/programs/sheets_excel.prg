* Excel workbooks written by other programs, and BIFF3 files written by COPY
* and read back.
* xlwt: two sheets, monthly dates "dd.mm.yyyy" in column A, names in row 1.
CALENDAR(M) 2010 1
ALLOCATE 2010:6
OPEN DATA xlwt.xls
DATA(FORMAT=XLS,ORG=OBS,VERBOSE) /
PRINT / GOLD OIL
OPEN DATA xlwt.xls
DATA(FORMAT=XLS,ORG=OBS,SHEET="volumes") /
PRINT / GOLDV OILV
* gnumeric's BIFF7 copy: formula results count, error cells and text are NA.
CALENDAR(M) 2010 1
ALLOCATE 2010:4
OPEN DATA gnumeric.xls
DATA(FORMAT=XLS,ORG=OBS) /
PRINT / A B C
* COPY of two 5-day series, read back.
CALENDAR(D) 2010 1 4
ALLOCATE 6
SET X = 1.5
SET X 3 3 = %NA
SET Y = 1E20
COMPUTE Y(2) = -0.125
COMPUTE Y(4) = 1.0/3
OPEN COPY out.xls
COPY(FORMAT=XLS,ORG=OBS,DATES) / X Y
CLOSE COPY
SET X = 0
SET Y = 0
OPEN DATA out.xls
DATA(FORMAT=XLS,ORG=OBS) /
PRINT / X Y
DISPLAY Y(4)-1.0/3
* By variable: the dates run along the first row.
OPEN COPY var.xls
COPY(FORMAT=XLS,ORG=VAR,DATES) / X Y
CLOSE COPY
SET X = 0
SET Y = 0
OPEN DATA var.xls
DATA(FORMAT=XLS,ORG=VAR) /
PRINT / X Y
* A workbook stream converted into a data file.
DEDIT(NEW) conv.mol
OPEN DATA xlwt.xls
STORE(CONVERT=XLS,ORG=OBS,SHEET="Volumes")
CATALOG(FULL)
QUIT
* A report table exported to Excel.
REPORT(ACTION=DEFINE)
REPORT(ATROW=1, ATCOL=1) "Growth" 1.25
REPORT(ATROW=2, ATCOL=1) "Inflation" 40000
OPEN COPY report.xls
REPORT(ACTION=SHOW, FORMAT=XLS, UNIT=COPY)
CLOSE COPY
CALENDAR
ALLOCATE 2
OPEN DATA report.xls
DATA(FORMAT=XLS,ORG=VAR) /
PRINT / GROWTH INFLATION
* Weekly dates by variable: date cells along the first row.
CALENDAR(W) 2010 1 4
ALLOCATE 3
SET W = T*0.5
OPEN COPY week.xls
COPY(FORMAT=XLS,ORG=VAR,DATES) / W
CLOSE COPY
SET W = 0
OPEN DATA week.xls
DATA(FORMAT=XLS,ORG=VAR) /
PRINT / W
* A sheet the book does not hold ends the program.
OPEN DATA xlwt.xls
DATA(FORMAT=XLS,SHEET="Missing") /
