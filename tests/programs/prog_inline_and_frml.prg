* Assignments inside the in-line arguments of %DO and %IF
COMPUTE S2 = 0.0
COMPUTE D = %DO(I,1,4,S2=S2+I)
DISPLAY S2 D
COMPUTE [INTEGER] N = 0
COMPUTE E = %DO(J,1,5,N+=J)
DISPLAY N
COMPUTE X = 3.0
COMPUTE Y = %IF(X>2, Z=1.5, Z=2.5)
DISPLAY Y Z
COMPUTE Y = %IF(X>5, Z=1.5, Z=2.5)
DISPLAY Y Z
* A FRML keeps the value an operand after & had when FRML ran
SET S 1 6 = T
COMPUTE A = 2.0
FRML F1 = &A + S
FRML F2 = A + S
COMPUTE [INTEGER] K = 5
FRML F3 = &K*S + &(A/4)
COMPUTE A = 100.0, K = 0
DISPLAY F1(3) F2(3) F3(2)
PROCEDURE MAKE C
FRML F4 = &C * S
END
@MAKE 7
DISPLAY F4(2)
* Only a variable can be assigned to
COMPUTE D = %DO(I,1,2,3=4)
