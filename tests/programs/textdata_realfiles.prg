* Data files as R, pandas and a spreadsheet write them (made by
* make_textdata_realfiles.sh). Each file reads every named column, with one
* warning for each thing the reader had to decide.
CALENDAR
ALLOCATE 600
* R's write.csv: row names first under an empty header (1, 1100, 2 ...: no
* dates), the factors quoted text: one warning a column.
OPEN DATA cps1985.csv
DATA(FORMAT=CDF,ORG=OBS) /
TABLE / WAGE EDUCATION EXPERIENCE AGE
DISPLAY WAGE(2) AGE(534) %VALID(ETHNICITY(1))
* Row names 1 to 150; names with dots read with underscores.
OPEN DATA iris.csv
DATA(FORMAT=CDF,ORG=OBS) /
DISPLAY SEPAL_LENGTH(1) PETAL_WIDTH(150)
* Numbers kept as text are quoted: they are numbers.
OPEN DATA codes.csv
DATA(FORMAT=CDF,ORG=OBS) /
PRINT 1 3 CODE VALUE
* Row names that are years ("1947", quoted) are numbers, as R's row numbers
* are: labels, skipped; the rows fill the range from its start.
CALENDAR(A) 1946
ALLOCATE 1962:1
OPEN DATA longley.csv
DATA(FORMAT=CDF,ORG=OBS) /
PRINT 1946:1 1948:1 GNP_DEFLATOR ARMED_FORCES EMPLOYED
DISPLAY EMPLOYED(1962:1)
* pandas: a monthly index of month ends, every field quoted, a long name
* read under its first 16 characters; listing the long name finds it.
CALENDAR(M) 2000 1
ALLOCATE 2000:12
OPEN DATA pandas_monthly.csv
DATA(FORMAT=CDF,ORG=OBS) / INDUSTRIAL_PRODUCTION_INDEX CPI
PRINT / INDUSTRIAL_PRODU CPI
* pandas' default index under an empty header; two names alike in their
* first 16 characters: the first keeps the name.
CALENDAR
OPEN DATA pandas_index.csv
DATA(FORMAT=CDF,ORG=OBS) /
PRINT 1 3 UNEMPLOYMENT_RAT
* A spreadsheet's CSV: dates of the first of each month, a text column.
CALENDAR(M) 2020 1
ALLOCATE 2020:6
OPEN DATA rates.csv
DATA(FORMAT=CDF,ORG=OBS) /
PRINT / X10Y_YIELD SPREAD
* Saved as "CSV UTF-8": the byte-order mark is no part of the first name.
CALENDAR
OPEN DATA sales_bom.csv
DATA(FORMAT=CDF,ORG=OBS) / SALES COST
PRINT 1 3 SALES COST
* pandas with every field quoted, numbers with decimals first: numbers, no
* dates (a quoted field is what the text inside its quotes is).
CALENDAR
OPEN DATA pandas_quoted.csv
DATA(FORMAT=CDF,ORG=OBS) /
PRINT 1 3 X Y
* R's write.csv of plm's Grunfeld: its column inv names a function, so it is
* read as INV_, with a warning; every other column is read.
CALENDAR
ALLOCATE 200
OPEN DATA grunfeld.csv
DATA(FORMAT=CDF,ORG=OBS) /
DISPLAY INV_(1) VALUE(200) CAPITAL(200) FIRM(200) YEAR(1)
* Columns named after a function and reserved variables: each under its name
* with '_' after it.
OPEN DATA reserved.csv
DATA(FORMAT=CDF,ORG=OBS) /
DISPLAY LOG_(2) T_(2) CONSTANT_(2) X(2)
* With a list the columns keep their names: inv, not listed, is passed
* over as before.
CLEAR VALUE
OPEN DATA grunfeld.csv
DATA(FORMAT=CDF,ORG=OBS) 1 2 VALUE
PRINT / VALUE
