SET X 1 6 = T
SET Y 1 6 = 0
COMPUTE A = 2.0
COMPUTE B = 0.5
* a formula with parameters reads their values when it is evaluated
FRML F Y = A + B*X{1}
SET Z 1 6 = F(T)
DISPLAY Z(1) Z(2) Z(6)
COMPUTE V = F(4)
DISPLAY V
COMPUTE B = 10.0
COMPUTE V = F(4)
DISPLAY V
* a formula without a dependent variable, nested in another
FRML G = F(T)*2
SET W 2 3 = G(T)
DISPLAY W(3)
* the equation must be defined
DECLARE EQUATION E
FRML(EQU=E) H
