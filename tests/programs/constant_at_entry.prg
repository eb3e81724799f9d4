* At an entry CONSTANT is the series of ones, as it is on a regressor card:
* in SET, a formula, a loop and a procedure, twice, over a range that starts
* past entry 1 and under a SMPL. On a card it still names the constant.
ALLOCATE 8
SET Y = 2*T+1
SET C = CONSTANT
SET C2 3 6 = 5*CONSTANT+T
PRINT / C C2
SET C = CONSTANT
DISPLAY C(1) C(8) %SUM(C)
SMPL(SERIES=T<>4) 2 7
SET G = T*CONSTANT
SMPL
PRINT / G
FRML ONES = CONSTANT*Y
SET W = ONES(T)
DISPLAY W(3)
DO I=1,2
  SET D = I*CONSTANT
  DISPLAY I D(5)
END DO I
PROCEDURE FILL S
TYPE SERIES S
SET S = CONSTANT-1
END
SET Z = T
@FILL Z
@FILL Z
DISPLAY Z(1) Z(8)
* The regression's constant, from the card and from the series of ones.
LINREG(NOPRINT) Y
# CONSTANT
DISPLAY %BETA(1)
LINREG(NOPRINT) Y
# C
DISPLAY %BETA(1)
