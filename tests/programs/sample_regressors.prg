* SMPL and INQUIRE over the entries where every regressor of a list exists.
ALLOCATE 2 20
EQV 1 2
Y X
SET Y 3 15 = T
SET X 1 12 = T*2
COMPUTE X(6) = %NA
DECLARE INTEGER S E
* Y and X lagged once: entries 3 to 13, with 7 (X at 6) missing.
INQUIRE(REGRESSORS,VALID=V) S E
# Y X{1}
DISPLAY S E V(6) V(7) V(8)
SMPL(REGRESSORS)
# Y X{1}
INQUIRE(SMPL,VALID=M) S E
DISPLAY S E M(6) M(7) M(8)
* An explicit start stays.
SMPL(REGRESSORS) 5 *
# X{0 TO 2}
INQUIRE(SMPL) S E
DISPLAY S E
* ALLOCATE with equations: their coefficients are the columns of %COEFF.
ALLOCATE 0 20 2 3
INQUIRE(MATRIX=%COEFF) S E
DISPLAY S E %COEFF(1,1) %COEFF(3,2)
