* A name GSET makes is a REAL series at once, however the statement is read:
* the statements after it read its entries, in a block as typed.
ALLOCATE 10
SET X 1 10 = T*T
* typed
GSET G1 3 5 = X*0.5
DISPLAY G1(3) G1(5)
* in a block: the block's later statements read the new series as REAL
BEGIN
  GSET G2 9 10 = 2.5
  DISPLAY G2(9) G2(10)
  COMPUTE R2 = G2(9)+G2(10)
  DISPLAY R2
  SET S2 9 10 = G2*2
  DISPLAY S2(10)
END
* in a DO loop, run twice over the same new name, entries past the first, a gap
DO I=1,2
  GSET(SMP=T<>4) G3 3 5 = X+I
  DISPLAY I G3(3) G3(4) G3(5)
END DO
* each is a series of REAL with a number of its own
PRINT(NODATES) 2 5 G1 G2 G3
