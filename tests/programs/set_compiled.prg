* SET, SST, GSET and FRML inside a loop and a procedure
SET X 1 6 = T
DO I=1,2
   SET(SMP=T>1) Y 1 6 = X{1}*I
   SST 2 6 Y>>S
   DISPLAY I S
END DO I
PROCEDURE P
   SET Q 1 4 = T*T
   GSET Q 1 2 = 0.0
   FRML F Q = Q*2
   FRML G = F(T)+1
   DISPLAY Q(2) Q(4) F(4) G(4)
END
@P
@P
