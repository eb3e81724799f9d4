* Series stored into a new data file, listed, extended backwards from typed
* values, saved; a series stored and deleted before a save never reaches it.
CALENDAR(Q) 2019 1
ALLOCATE 2021:4
OPEN DATA macro.csv
DATA(FORMAT=CDF,ORG=OBS) /
SET GROWTH = 400*LOG(GDP/GDP{1})
SET INFL = 100*(CPI/CPI{4}-1)
DEDIT(NEW) work.mol
STORE GDP CPI UNRATE GROWTH INFL
CATALOG
UPDATE GDP 2018 3 2018 4
20800.1 20950.6
CATALOG GDP
SAVE
* Stored after the save and deleted: the file keeps what was saved.
SET TEMP = 1
STORE TEMP
DELETE TEMP
CATALOG(LIKE="G*")
QUIT
DEDIT work.mol
CATALOG(FULL)
* Comments from the option or from the lines after the instruction.
INCLUDE(COMMENT="Growth, 2019 to 2020") G2 GROWTH 2019:2 2020:4
DREPLACE CPI * / 2
Consumer prices
Seasonally adjusted
CATALOG G2 CPI
RENAME G2 GROW2
PRTDATA(FORMAT=CDF,UNIT=OUTPUT,ORG=OBS) GDP GROW2
* The file's series read back: GDP from 2018:3.
CALENDAR(Q) 2018 1
ALLOCATE 2021:4
CLEAR GDP
OPEN DATA work.mol
DATA(FORMAT=MOL) / GDP
PRINT 2018:2 2019:2 GDP
QUIT
