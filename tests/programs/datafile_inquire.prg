* INQUIRE(DSERIES) gives the range of a series of the file open for editing,
* in entries of the workspace calendar.
CALENDAR(Q) 1990 1
ALLOCATE 20
SET A 3 10 = T
SET B = T
DEDIT(NEW) w.mol
STORE A B
INQUIRE(DSERIES=A) S E
DISPLAY S E
INQUIRE(DSERIES=B) S E
DISPLAY S E
* SELECT(REGRESSORS) offers the last regression's coefficient labels.
LINREG(NOPRINT) B
# CONSTANT A A{1}
SELECT(REGRESSORS,STATUS=OK) PICK
DISPLAY OK PICK
* HTML, TSD and TeX tables are written, never read: DATA reads nothing.
OPEN DATA nums.txt
DATA(FORMAT=HTML) 1 3 C
DATA(FORMAT=TSD) 1 3 C
DATA(FORMAT=TEX) 1 3 C
DATA(FORMAT=FREE) 1 3 D
DISPLAY D(3)
* A name the file does not hold.
INQUIRE(DSERIES=NONE) S E
