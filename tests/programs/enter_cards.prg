* ENTER and the estimation instructions take a '#' card: their own, or in a
* procedure the caller's, whether the call is typed or compiled.
CALENDAR(M) 1990:1
ALLOCATE 1991:12
SET X = T
SET Y = 2*T+(-1)**T
* Series named on the caller's card reach the procedure as series numbers.
PROCEDURE PAIR
DECLARE VECTOR[INTEGER] V
DECLARE INTEGER NV
ENTER(VARYING,ENTRIES=NV) V
DISPLAY "entries" NV
DO I=1,NV
 STATISTICS(NOPRINT) V(I)
 DISPLAY "mean" %MEAN
END DO
END
@PAIR
# X Y
DO K=1,2
 @PAIR
 # Y
END DO
* A regression inside a procedure reads the caller's regressors.
PROCEDURE FIT
LINREG(NOPRINT) Y
END
@FIT
# CONSTANT X
DISPLAY "beta" %BETA(1) %BETA(2)
* Typed cards: scalars of mixed types, a whole array, expressions.
DECLARE INTEGER N
DECLARE REAL A
DECLARE COMPLEX Z
ENTER N A Z
# 3 2.5 %CMPLX(1,2)
DISPLAY N A Z
DECLARE RECTANGULAR[REAL] M(2,2)
ENTER M
# 1 2 3 4*2
DISPLAY M(1,1) M(1,2) M(2,1) M(2,2)
* The plain lines stay as they were.
ENTER N A
7 8.5
DISPLAY N A
