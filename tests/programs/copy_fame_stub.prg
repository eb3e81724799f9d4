* Without FAME's library the stub answers every call with status 513: COPY
* stops on the FAME error and the file at the data base's path is untouched.
CALENDAR(Q) 1990 1
ALLOCATE 1991:4
SET GDP = T
OPEN COPY fame.db
COPY(FORMAT=FAME) / GDP
