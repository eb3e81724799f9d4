* SMPL and INQUIRE: ranges, masks and the values they report.
CALENDAR(M) 2000 1
ALLOCATE 2 24
EQV 1 2
Y X
COMPUTE Y(3) = 1.0
COMPUTE Y(4) = 0.0
COMPUTE Y(5) = 2.0
COMPUTE Y(7) = 3.0
COMPUTE X(2000:6) = 4.0
DECLARE INTEGER S E
* The valid range of a series; limits after << and >> replace its ends.
INQUIRE(SERIES=Y) S E
DISPLAY S E
INQUIRE(SERIES=Y) S>>2 E
DISPLAY S E
INQUIRE(SERIES=X) S E<<2001:12
DISPLAY S E
* VALID marks the entries of the range that hold data.
INQUIRE(SERIES=Y,VALID=V) S E
DISPLAY V(3) V(4) V(5) V(6) V(7)
* A sample set by dates.
SMPL 2000:4 2001:3
INQUIRE(SMPL) S E
DISPLAY S E
* A sample that keeps the entries where the expression is valid and not 0.
SMPL(SERIES=Y) 1 10
INQUIRE(SMPL,VALID=M) S E
DISPLAY S E
DISPLAY M(3) M(4) M(5) M(6) M(7)
* SMPL without anything clears the sample.
SMPL
INQUIRE(SMPL) S E
DISPLAY S E
* The seasonal span and the size of an array.
INQUIRE(SEASONAL) S
DISPLAY S
CALENDAR(D) 2000 1 3
INQUIRE(SEASONAL) S
DISPLAY S
DECLARE RECTANGULAR A(3,4)
INQUIRE(MATRIX=A) S E
DISPLAY S E
* Without a stored regression the last range is 0 to 0.
INQUIRE(LASTREG) S E
DISPLAY S E
