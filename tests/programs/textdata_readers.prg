* The text readers: a tab-separated table with quarter labels, the field
* rules, empty lines inside a table, and a file that is not text.
CALENDAR(Q) 2019 1
ALLOCATE 2021:4
OPEN DATA macro.txt
DATA(FORMAT=PRN,ORG=OBS) /
PRINT / GDP CPI UNRATE
* Free format: 1,,3 holds three fields, the middle one empty; a trailing
* comma adds none, so 6 is the sixth value.
CALENDAR
ALLOCATE 6
OPEN DATA fields.txt
DATA(ORG=OBS) 1 2 A B C
DISPLAY A(1) B(1) C(1) A(2) B(2) C(2)
* Empty lines inside a table are no rows; the third in a row ends it.
OPEN DATA gaps.prn
DATA(FORMAT=PRN,ORG=OBS) / A B
DISPLAY A(1) A(2) B(2) A(3)
* A quoted field may hold a comma: one name, read under a name the
* language can hold.
OPEN DATA quoted.csv
DATA(FORMAT=CDF,ORG=OBS) /
DISPLAY A__B(1) A__B(2) X(1) X(2)
* Free format: a byte-order mark before the first number is passed over.
OPEN DATA bom.txt
DATA(ORG=OBS) 1 3 F
DISPLAY F(1) F(2) F(3)
* A folder is no input file.
OPEN DATA .
DATA(FORMAT=PRN,ORG=OBS) /
* A file that is not text reads nothing, quietly.
OPEN DATA binary.prn
DATA(FORMAT=PRN,ORG=OBS) /
DISPLAY "after the binary file"
