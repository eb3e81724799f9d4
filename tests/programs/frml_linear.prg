* Linear formulas from the last regression and from a regressor list: at the
* estimated coefficients they give the fitted values.
ALLOCATE 20
SET X = SIN(T)
SET Z = T*T/100
SET Y = 1+2*X-0.5*Z+0.1*COS(3*T)
LINREG(NOPRINT) Y / RES
# CONSTANT X Z{1}
SET FIT = Y-RES
DECLARE VECTOR FV
FRML(LASTREG,VECTOR=FV) F9
SET G = F9(T)
SST(MAX) 2 20 ABS(G-FIT)>>D
DISPLAY FV D<1.0E-12
* The coefficients as variables named from a prefix.
FRML(LASTREG,NAMES="B") F6
SET G = F6(T)
SST(MAX) 2 20 ABS(G-FIT)>>D
DISPLAY B1 B2 B3 D<1.0E-12
* A regressor list: every coefficient 0 until they are given.
FRML(REGRESSORS,VECTOR=FW) F8 Y
# CONSTANT X Z{1}
DISPLAY FW
COMPUTE FW = %BETA
SET H = F8(T)
SST(MAX) 2 20 ABS(H-FIT)>>D
DISPLAY D<1.0E-12
* In a procedure, with the coefficients added to a parameter set.
DECLARE VECTOR FP
PROCEDURE BUILD
FRML(REGRESSORS,VECTOR=FP,PARMSET=PS) F7 Y
# CONSTANT X{0 TO 1}
END
@BUILD
DISPLAY FP
FIND(MET=EVA,PAR=PS) MIN FP(1)
END
* A regression must be stored.
RELEASE(REGRESSION)
FRML(LASTREG) F9
