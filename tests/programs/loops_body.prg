* DO bodies of plain statements as users write them: several statements a
* pass, a body that moves its own index, steps down, loops that run once or
* never, nested loops, statements that need more than arithmetic at the start,
* in the middle or at the end of a body, loops inside a PROCEDURE and a
* FUNCTION with locals, missing values and the INTEGER wrap carried from pass to
* pass, and an error raised in a later pass (reported at its statement).
FUNCTION TRI N
TYPE INTEGER N
LOCAL REAL ACC
COMPUTE ACC = 0.0
DO J=1,N
 COMPUTE ACC = ACC + J
 COMPUTE TRI = ACC*0.5
END DO J
END
PROCEDURE SPREAD X K
TYPE REAL *X
TYPE INTEGER K
LOCAL INTEGER L
COMPUTE L = 0
DO J=1,K
 COMPUTE X = X*2.0 - J
 COMPUTE L = L + J
END DO J
DISPLAY "SPREAD" X L J
END
COMPUTE S = 0.0, U = 0.0
COMPUTE [INTEGER] K = 0
DO I=1,1000
 COMPUTE S = S + I*0.5
 COMPUTE U = U - S/1000.0
 COMPUTE K = K + I
END DO I
DISPLAY S U K I
COMPUTE [INTEGER] N = 0
DO I=1,20
 COMPUTE I = I + 2
 COMPUTE N = N + 1
END DO I
DISPLAY N I
COMPUTE S = 0.0
DO I=10,1,-3
 COMPUTE S = S*10.0 + I
END DO I
DISPLAY S I
DO I=5,5
 COMPUTE S = S + 1.0
END DO I
DISPLAY S I
DO I=5,4
 COMPUTE S = S + 1.0
END DO I
DISPLAY S I
COMPUTE S = 0.0
DO I=1,30
 DO J=1,40
  COMPUTE S = S + I*J
 END DO J
 COMPUTE S = S - 1.0
END DO I
DISPLAY S I J
COMPUTE S = 0.0, U = 0.0
DO I=1,50
 COMPUTE S = S + SQRT(I)
 COMPUTE U = U + I
END DO I
DISPLAY S U
COMPUTE [STRING] STR = ""
DO I=1,8
 COMPUTE U = U + 1.0
 COMPUTE STR = STR + "x"
 COMPUTE S = S - U
END DO I
DISPLAY S U STR
DO I=1,6
 COMPUTE U = U + I
 COMPUTE S = S + %IF(I > 3, 1.0, 2.0)
END DO I
DISPLAY S U
COMPUTE Q = 0.0
COMPUTE [INTEGER] M = 2147483600
DO I=1,12
 COMPUTE Q = Q + %IF(I == 7, %NA, I*1.0)
 COMPUTE M = M + 10
END DO I
DISPLAY Q M
COMPUTE Z = 1.0
DO I=1,4
 COMPUTE Z = Z/(I - 3)
END DO I
DISPLAY Z
COMPUTE R = TRI(100) + TRI(1)
DISPLAY R
COMPUTE V = 1.5
@SPREAD V 5
DISPLAY V
DO I=1,3
 COMPUTE R = R + TRI(I)
 COMPUTE V = V + 1.0
END DO I
DISPLAY R V
DECLARE VECTOR VEC
DIM VEC(4)
COMPUTE S = 0.0
DO I=1,6
 COMPUTE S = S + I
 COMPUTE VEC(I) = S
 COMPUTE U = U + 1.0
END DO I
DISPLAY "not reached"
