* ORDER over thousands of entries: values from a few levels, so most are
* ties (0 and -0 among them, which compare equal), with missing values. Ties
* keep entry order both ways; a companion series C = T tells where each entry
* went, and the sum of T*C checks the whole arrangement.
ALLOCATE 6000
SET K = %MOD(T*7919,13)-6
SET X0 = %IF(%MOD(T,97)==0,%NA,%IF(K==0,%IF(%MOD(T,2)==0,-1.0*0.0,0.0),K*0.5))
* Ascending over every entry: the missing values follow the valid ones.
SET X = X0
SET C = T
ORDER X / C
COMPUTE [INTEGER] NB = %NOBS
SST / T*C>>S
DISPLAY *.# S NB C(1) C(2) C(5999) C(6000)
* The zeros in entry order: odd entries hold 0, even ones -0.
DISPLAY C(2770) C(2771) C(2772) C(2773) X(2771) X(2772) X(2773)
DISPLAY X(1) X(5938) X(5939) X(6000)
* Descending over a range that starts past the first entry: the entries
* outside the range stay.
SET X = X0
SET C = T
ORDER(DECREASING) X 101 5900 C
COMPUTE [INTEGER] NB = %NOBS
SST / T*C>>S
DISPLAY *.# S NB C(100) C(101) C(102) C(5900) C(5901) X(101) X(5900)
* An SMPL: the excluded entries go last, in reverse entry order.
SET X = X0
SET C = T
SMPL(SERIES=%MOD(T,11)<>0)
ORDER X / C
COMPUTE [INTEGER] NB = %NOBS
SMPL
SST / T*C>>S
DISPLAY *.# S NB C(5400) C(5455) C(5456) C(5999) C(6000)
* SMP on the instruction, descending, every other series moved too.
SET X = X0
SET C = T
SET D = -T
ORDER(DECREASING,SMP=K<>3) X 7 6000 C D
COMPUTE [INTEGER] NB = %NOBS
SST / T*C>>S
SST / T*D>>S2
DISPLAY *.# S S2 NB C(7) C(8) C(5546) C(5547)
* RANKS (ties share their average) and INDEX leave the data in place;
* RANKS may name the sorted series itself.
SET X = X0
SMPL 51 6000
SMPL(SERIES=%MOD(T,5)<>0.OR.T<51)
ORDER(RANKS=RK,INDEX=IX) X 51 6000
COMPUTE [INTEGER] NB = %NOBS
SMPL
SST / %IF(%VALID(RK),T*RK,0)>>S
SST / T*IX>>S2
DISPLAY *.# S S2 NB RK(50) RK(51) RK(52) RK(55) IX(51) IX(52) IX(4700)
SET X = X0
ORDER(DECREASING,RANKS=X) X
SST / %IF(%VALID(X),T*X,0)>>S
DISPLAY *.# S X(1) X(97) X(6000)
* The same sort again and again gives the same ranks.
DO I=1,3
  SET X = X0*I
  ORDER(RANKS=R2) X 1 6000-I
  SST / %IF(%VALID(R2),T*R2,0)>>S
  DISPLAY *.# I S
END DO
