* RENAME with * for the new name keeps the name and reads the comment lines
* that the count asks for; typed, and in a loop with COMMENT.
CALENDAR(Q) 2019 1
ALLOCATE 2021:4
OPEN DATA macro.csv
DATA(FORMAT=CDF,ORG=OBS) /
DEDIT(NEW) work.mol
STORE GDP CPI UNRATE
RENAME GDP * 1
Gross domestic product
CATALOG GDP
DECLARE STRING NOTE
DO I=1,2
  COMPUTE NOTE = "pass " + %STRING(I)
  RENAME(COMMENT=NOTE) CPI *
END DO I
CATALOG CPI
* A new name and comment lines together, as before.
RENAME UNRATE JOBLESS 2
Unemployment rate
Seasonally adjusted
CATALOG JOBLESS
QUIT
