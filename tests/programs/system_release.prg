* REL frees arrays and deletes series; alone it does nothing.
REL
DECLARE RECTANGULAR A
DIM A(2,2)
COMPUTE A = ||1.0,2.0|3.0,4.0||
* An array that shows another's storage only lets go of it.
DECLARE VECTOR B
OVERLAY A(1,1) WITH B(4)
REL B
DISPLAY A
DIM B(2)
COMPUTE B = ||5.0,6.0||
DISPLAY B
DISPLAY A(1,1) A(2,1)
* Series by name or by number; the other series keep their values.
ALLOCATE 2 4
EQV 1 2
GDP CONS
SET GDP = T
SET CONS = 10*T
SET RATE 1 4 = 0.05
REL GDP RATE
DISPLAY CONS(2)
SHOW SERIES
REL 2
SHOW SERIES
REL A
DISPLAY %ROWS(A)
