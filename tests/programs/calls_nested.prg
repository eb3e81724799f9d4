* Calls inside calls and inside the parameters of instructions: each call
* keeps its own locals, and the outer instruction its own parameters.
FUNCTION DEPTH N
TYPE INTEGER N
LOCAL REAL KEEP
COMPUTE KEEP = N*10.0
IF N > 0
  COMPUTE DEPTH = DEPTH(N-1) + KEEP
ELSE
  COMPUTE DEPTH = 0.0
DISPLAY "level" N "keeps" KEEP
END
PROCEDURE TWICE A
TYPE REAL *A
LOCAL REAL OLD
COMPUTE OLD = A
COMPUTE A = 2*A + DEPTH(1)
DISPLAY "was" OLD "now" A
END
ALLOCATE 6
DO K=1,1
 SET X 2 FIX(DEPTH(2))/10 = T + DEPTH(1)
 DO I=2,3
  DISPLAY I X(I)
 END DO I
 COMPUTE S = 1.0
 DO I=1,3
  @TWICE S
 END DO I
 COMPUTE D3 = DEPTH(3), D0 = DEPTH(0)
 DISPLAY S D3 D0
END DO K
