* DEB(INS) counts a statement each time it runs, however it is read: a
* statement in a block or loop is not counted as it compiles.
ALLOCATE 8
* typed: DISPLAY once, SET once
DISPLAY "typed"
SET X 3 8 = T
* in a block: DISPLAY once more, GSET once, COMPUTE and a declaration once
BEGIN
  DECLARE REAL A
  COMPUTE A = 2.0
  GSET Y 3 8 = X*A
  DISPLAY "block" Y(8)
END
* in a DO loop: SET three times more, STATISTICS three times
DO I=1,3
  SET Z 3 8 = X+I
  STATISTICS(NOPRINT) Z 4 8
END DO
DISPLAY %MEAN
* so DIS 3, SET 4, GSE 1, COM 1, DEC 1, STA 3
DEB(INS)
