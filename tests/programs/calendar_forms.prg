* Entries of dates under each form of CALENDAR. Date labels wait for the
* date functions, so the dates are shown as the entries they name.
* Annual from 1950.
CALENDAR 1950
DISPLAY 1950:1 1960:1 1949:1
* Quarterly from 1990:2; Q wins over PPY.
CALENDAR(Q) 1990 2
DISPLAY 1990:2 1990:1 1991:1
CALENDAR(Q,PPY=6) 1990:2
DISPLAY 1991:1
* Periods per year from PPY or from the third parameter.
CALENDAR(PPY=6) 1990 2
DISPLAY 1991:1
CALENDAR 1990 1 4
DISPLAY 1991:1
* A start period past the year counts on into the next year.
CALENDAR(Q) 1990 6
DISPLAY 1991:2 1991:1
* Monthly from 1990:3.
CALENDAR(M) 1990 3
DISPLAY 1990:3 1991:1 1989:12
* Five days a week from Monday 3 January 2000; six with a fourth parameter.
CALENDAR(D) 2000 1 3
DISPLAY 2000:1:3 2000:1:7 2000:1:8 2000:1:10
CALENDAR(D) 2000 1 3 6
DISPLAY 2000:1:8 2000:1:9 2000:1:10
CALENDAR(PPW=3) 2000 1 3
DISPLAY 2000:1:5 2000:1:6 2000:1:10
* Weekly from Friday 1 January 2010 (W and its long name WEEKLY).
CALENDAR(W) 2010 1 1
DISPLAY 2009:12:30 2010:1:1 2010:1:2 2010:1:8
CALENDAR(WEEKLY) 2010 1 1
DISPLAY 2010:1:15
* Every day, every two weeks, every N days.
CALENDAR(7) 2010 1 1
DISPLAY 2010:1:31 2009:12:31
CALENDAR(B) 2010 1 1
DISPLAY 2010:1:15 2010:1:16
CALENDAR(DPP=3) 2010 1 1
DISPLAY 2010:1:4 2010:1:5
CALENDAR 2010 1 1 10
DISPLAY 2010:1:11 2010:1:12
* Every five years.
CALENDAR(YPP=5) 1990
DISPLAY 2000:1 2001:1 1985:1
* Undated, and an undated panel of 10 entries per individual.
CALENDAR
CALENDAR(PANEL=10)
DISPLAY 3//3 1//1 2//10
* An annual panel of 5 years per individual from 1990.
CALENDAR(A,PAN=5) 1990
DISPLAY 2//1992:1 1//1990:1
* Quarterly data with four entries a quarter.
CALENDAR(Q,PPD=4) 2000 1
DISPLAY 2000:2//3 2000:1//1
* A calendar restored from its nine-integer vector.
DECLARE VECTOR[INTEGER] R(9)
COMPUTE R = ||52719,730120,0,0,3,5,2000,1,3||
CALENDAR(REC=R)
DISPLAY 2000:1:3 2000:1:10
* Without the calendar mark the vector changes nothing.
COMPUTE R(1) = 1
CALENDAR(REC=R)
DISPLAY 2000:1:10
* Annual from year 1 period 1 is allowed, with a warning.
CALENDAR(A) 1
DISPLAY 1:1 5:1
