* OVERLAY of every form shares the storage it borrows, and stops at its end.
DECLARE VECTOR V W
DECLARE RECTANGULAR R M
DECLARE SYMMETRIC S Q
DIM V(6) R(3,2) S(3)
EWI V(I) = I
EWI R(I,J) = 10*I+J
EWI S(I,J) = 100*I+J
* A rectangular array over a vector, column by column; writes reach the vector.
OVERLAY V(1) WITH M(2,3)
DISPLAY M
COMPUTE M(2,3) = -6
DISPLAY V
* A vector over the second column of a rectangular array.
OVERLAY R(1,2) WITH W(3)
DISPLAY W
* A symmetric array over a rectangular one reads its storage as a packed lower triangle.
OVERLAY R(1,1) WITH Q(3)
DISPLAY Q
* A vector over the last two rows of a symmetric array.
OVERLAY S(2,1) WITH W(5)
DISPLAY W
* Compiled, the same checks run each time: the second call asks for too much.
PROCEDURE TAIL N
OVERLAY V(4) WITH W(N)
DISPLAY W
END
@TAIL 3
@TAIL 4
