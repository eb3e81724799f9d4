* Conversion into and out of a calendar of periods of 2000000000 days.
CALENDAR(D) 2000 1 3
ALLOCATE 10
SET X = T
DEDIT(NEW) daily.mol
STORE X
SAVE
QUIT
CALENDAR(DPP=2000000000) 2000 1 1
ALLOCATE 3
CLEAR X
OPEN DATA daily.mol
DATA(FORMAT=MOL) / X
PRINT / X
* The other way: the daily entries its periods cover reach past the last
* entry and stop there.
SET W = T
DEDIT(NEW) long.mol
STORE W
CALENDAR(D) 2000 1 3
INQUIRE(DSERIES=W) S E
DISPLAY S E
QUIT
