* Series, arrays and scalars written through a FORTRAN-style format, and an
* array read through one.
CALENDAR(Q) 1990 1
ALLOCATE 3
SET X = 2.5
SET X 2 2 = %NA
SET X 3 3 = -0.125
SET Y = 100
SET Y 2 2 = 200.5
SET Y 3 3 = 300
COPY(UNIT=OUTPUT,FORMAT="(A8,2F10.3)",ORG=OBS,DATES) / X Y
* By variable each series is one record: literals end every value, or all
* but the last one when a colon stands before them.
COPY(UNIT=OUTPUT,FORMAT="(F8.2,' kg')") / X Y
COPY(UNIT=OUTPUT,FORMAT="(F8.2,:,' kg')") / X Y
* With dates by variable a record holds ACROSS values after its date.
COPY(UNIT=OUTPUT,FORMAT="(A8,2(1X,E10.3))",DATES,ACROSS=2) / X
COPY(UNIT=OUTPUT,FORMAT="(I4,G12.5,2X,D12.4)",ORG=OBS) / X Y X
* Too wide for its field: written whole, one warning.
SET Z = 1E9
COPY(UNIT=OUTPUT,FORMAT="(F10.3)") / Z
* A file: a header line ahead of the values.
OPEN COPY fixed.txt
COPY(FORMAT="(3F7.1)",HEADER) / Y
Output in hundreds
CLOSE COPY
OPEN DATA fixed.txt
DATA(FORMAT="(3F7.1)",SKIP=1) / Y2
PRINT / Y2
* Arrays are written column by column, each column a record.
DECLARE RECT M
COMPUTE M = ||1,2|3,4||
WRITE(FORMAT="(2F6.1)") M
DECLARE RECT N
DIM N(2,3)
OPEN DATA rows.txt
READ(FORMAT="(3I2)") N
WRITE(FORMAT="(3I3)") N
* Texts are right-justified in their fields, as Fortran writes them.
DECLARE LABEL L
COMPUTE L = "abc"
WRITE(FORMAT="('[',A5,']')") L
* READ takes a label, a missing value and an integer from one record.
DECLARE INTEGER K
DECLARE REAL V
OPEN DATA mixed.txt
READ(FORMAT="(A6,F6.1,I3)") L V K
DISPLAY L V K
* PRTDATA writes a working list's series through a format too.
DEDIT(NEW) w.mol
STORE X Y
PRTDATA(FORMAT="(A8,2F10.3)",UNIT=OUTPUT,ACROSS=2) X Y
QUIT
* A label cannot go through F.
WRITE(FORMAT="(F5.1)") L
