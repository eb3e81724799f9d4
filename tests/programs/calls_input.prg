* Procedures and functions that read the program's own lines, nested calls,
* errors inside them and the bound on nested input levels.
PROCEDURE GETTWO
DECLARE REAL A1 B1
INPUT A1 B1
DISPLAY "read" A1 B1
END
@GETTWO
10 20
DISPLAY "after the first call" A1 B1
DO I=1,2
 @GETTWO
END DO
30 40
50 60
DISPLAY "after the loop" A1 B1
PROCEDURE OUTER
LOCAL INTEGER K
COMPUTE K = 5
@GETTWO
DISPLAY "outer keeps" K
END
@OUTER
70 80
FUNCTION TWICE X
COMPUTE TWICE = 2*X
END
PROCEDURE ENTERN
DECLARE INTEGER N
ENTER N
DISPLAY "entered" N TWICE(N)
END
DO I=1,2
 @ENTERN
 DISPLAY "twice" TWICE(I)
END DO
5
6
* A function that calls a procedure that reads.
FUNCTION READS X
@GETTWO
COMPUTE READS = X + A1
END
DISPLAY READS(1)
90 100
COMPUTE Z = READS(2)
110 120
DISPLAY "and" Z
* Data lines inside a procedure's block.
PROCEDURE WITHDATA
DISPLAY "before the data"
1 2 3
DISPLAY "after the data"
END
@WITHDATA
* Recursion up to the bound on nested levels.
PROCEDURE DEEP D
IF D > 0 {
 @DEEP D-1
}
DISPLAY "depth" D
END
@DEEP 3
DISPLAY "three levels fine"
@DEEP 20
DISPLAY "not reached"
