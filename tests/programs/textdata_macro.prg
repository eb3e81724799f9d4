* A comma-separated file with a header row and a date column: read, transform,
* write back with every digit, and read the written file back.
CALENDAR(Q) 2019 1
ALLOCATE 2021:4
OPEN DATA macro.csv
DATA(FORMAT=CDF,ORG=OBS) /
SET GROWTH = 400*LOG(GDP/GDP{1})
OPEN COPY out.csv
COPY(FORMAT=CDF,ORG=OBS,DATES) / GDP CPI UNRATE GROWTH
CLOSE COPY
PRINT / GDP CPI
* The written file, read back into fresh series, copies to the same bytes.
CLEAR GDP CPI UNRATE GROWTH
CLOSE DATA
OPEN DATA out.csv
DATA(FORMAT=CDF,ORG=OBS) /
OPEN COPY out2.csv
COPY(FORMAT=CDF,ORG=OBS,DATES) / GDP CPI UNRATE GROWTH
CLOSE COPY
DISPLAY CPI(6) UNRATE(12) GROWTH(2)
