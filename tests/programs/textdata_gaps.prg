* One-column series with gaps, as R's write.csv(na = "") writes them: each
* missing value an empty line, read as a missing entry, so that every later
* value stays on its entry. Reference figures: R 4.2.2 with MASS 7.3-58.2,
* in textdata_gaps.files/reference.csv (make_textdata_gaps_reference.R).
ALLOCATE 93
OPEN DATA luggage.csv
DATA(FORMAT=CDF,ORG=OBS) /
STATISTICS(NOPRINT) LUGGAGE_ROOM
DISPLAY "Cars93 Luggage.room" %NOBS 93-%NOBS ABS(%MEAN-13.890243902439025)<=1.0E-12 $
  ABS(SQRT(%VARIANCE)-2.9979667906847771)<=1.0E-12
PRINT 15 19 LUGGAGE_ROOM
DISPLAY LUGGAGE_ROOM(18) LUGGAGE_ROOM(93)
* The same file read as PRN: a table of one field reads alike.
OPEN DATA luggage.csv
DATA(FORMAT=PRN,ORG=OBS) /
STATISTICS(NOPRINT) LUGGAGE_ROOM
DISPLAY "as PRN" %NOBS ABS(%MEAN-13.890243902439025)<=1.0E-12 LUGGAGE_ROOM(18) LUGGAGE_ROOM(93)
* Ozone's entries 25-27 are missing: three empty lines end the table, and
* the lines after them are told of.
ALLOCATE 153
OPEN DATA ozone.csv
DATA(FORMAT=CDF,ORG=OBS) / OZONE
STATISTICS(NOPRINT) OZONE
DISPLAY "airquality Ozone" %NOBS ABS(%MEAN-17.90909090909091)<=1.0E-12
PRINT 1 6 OZONE
PRINT 23 26 OZONE
