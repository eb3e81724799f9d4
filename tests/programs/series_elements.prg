* An element of a VECTOR[SERIES] is a series: in SET and FRML it reads as a
* series name does, its value at the entry alone (VS(1)), with a lag
* (VS(1){1}) or at an entry (VS(2)(T-1)); an entry of a SERIES[VECTOR] is a
* vector, and SV(T)(2) its second element. Typed, in a loop, in a
* procedure, twice, over a range that starts past entry 1 and under a SMPL.
CALENDAR(Q) 1990 1
ALLOCATE 1991:4
DECLARE VECTOR[SERIES] VS(2)
SET VS(1) = T
SET VS(2) = 10*T
SET A = VS(1)+VS(2)
SET B 1990:3 1991:2 = VS(1){1}*VS(2)(T-1)
SET C = VS(2){0}-VS(2)(T)
PRINT / A B C
* The same statement again gives the same values.
SET A = VS(1)+VS(2)
PRINT 1990:1 1990:2 A
* Under a SMPL the entries left out are not written.
SMPL(SERIES=VS(1)) 1990:2 1991:3
SET(SMPL=T<>4) D = VS(1)-VS(2){1}
SMPL
PRINT / D
* In a loop, each element in turn; then a loop over entries.
DO I=1,2
  SET E = 100*I+VS(I){1}
  DISPLAY I E(1990:1) E(1990:2) E(1991:4)
END DO I
DO K=1990:2,1990:3
  COMPUTE F = VS(1)(K)+VS(2)(K)
  DISPLAY K F
END DO K
* A formula reads elements at the entry it is called at.
FRML G = VS(1){1}+VS(2)
SET H = G(T)
PRINT 1990:1 1990:3 H
* In a procedure, on the procedure's own VECTOR[SERIES] parameter.
PROCEDURE SUMOF VV
TYPE VECTOR[SERIES] VV
SET SUMV = VV(1)+VV(2)(T)+VV(1){2}
DISPLAY SUMV(1990:3) SUMV(1991:4)
END
@SUMOF VS
@SUMOF VS
* A SERIES[VECTOR]: an entry is a vector, SV(T)(2) its second element;
* before the first entry there is none, and its element is missing.
DECLARE SERIES[VECTOR] SV
GSET SV = ||T,T*2||
SET P = SV(T)(2)+SV{1}(1)
PRINT 1990:1 1990:3 P
DISPLAY SV(4)(2)
* Elements of arrays of arrays take subscripts after their own.
DECLARE VECTOR[VECTOR] VW(2)
COMPUTE VW(1) = ||1.0,2.0,3.0||
COMPUTE VW(1)(2) = 7.0
DISPLAY VW(1)(2) VW(1)(3)
