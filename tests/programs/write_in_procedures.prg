* WRITE inside procedures and functions: their parameters and locals are
* bound when the procedure compiles, any other name is looked up as it runs.
PROCEDURE WOUT X N
TYPE REAL X
TYPE INTEGER *N
LOCAL REAL Y
LOCAL VECTOR W
LOCAL STRING T
COMPUTE Y = X+1, N = N+1
DIM W(2)
COMPUTE W(1) = X, W(2) = Y
COMPUTE T = "call"
* A local named as a global: the local is written.
LOCAL REAL Z
COMPUTE Z = -X
DO K=1,2
   WRITE(UNIT=UA) K
END DO K
WRITE(UNIT=UA) X N
WRITE(UNIT=UA) Y W T Z
WRITE(UNIT=UA) G
WRITE X Y Z
END
* G and Z exist only after the procedure is compiled.
COMPUTE G = 7.0, Z = 1000.0
COMPUTE [INTEGER] M = 5
OPEN UA proc.txt
@WOUT 99.0 M
COMPUTE G = 8.0
@WOUT 0.5 M
CLOSE UA
DISPLAY "M" M "Z" Z
* Read back into a procedure's locals.
PROCEDURE RBACK
LOCAL INTEGER I1 I2
LOCAL REAL R1
READ(UNIT=UB) I1 I2 R1
DISPLAY I1 I2 R1
END
OPEN UB proc.txt
@RBACK
CLOSE UB
FUNCTION F A
TYPE REAL F A
WRITE A
COMPUTE F = A*10
WRITE F
END
DISPLAY F(4.0)+F(0.25)
* A series holds no value WRITE can write: an error, and the unit keeps what
* it was given before.
ALLOCATE 3
SET S = T*1.25
OPEN UA series.txt
WRITE(UNIT=UA) G
WRITE(UNIT=UA,FORMAT=FREE) S
