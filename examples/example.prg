* A first program: a quarterly calendar, series, a loop and a procedure.
CALENDAR(Q) 1990 1
ALLOCATE 8
SET X = T*1.5
SET Y = X + X{1}
PROCEDURE SHOWTOTAL TOTAL
TYPE REAL *TOTAL
COMPUTE TOTAL = 0.0
DO I=1,8
  COMPUTE TOTAL = TOTAL + X(I)
END DO
DISPLAY "Sum of X over" %DATELABEL(1) "to" %DATELABEL(8) "is" TOTAL
END
@SHOWTOTAL S
DISPLAY "Y at entry 2:" Y(2) "and" ###.## S/8 "on average"
