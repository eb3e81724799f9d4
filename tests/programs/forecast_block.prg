* Forecasts of small systems of equations grouped into models: a
* simultaneous pair solved as one block, a recursive chain, missing data.
ALLOCATE 14
DECLARE VECTOR[SERIES] R S C M
SET Y1 1 10 = T
SET Y2 1 10 = 4
SET X 1 14 = 0.0
SET X 12 12 = %NA
* Y1 uses Y2 at lag 0 and Y2 uses Y1 at lag 0: one block of both.
EQUATION(COEFFS=||2.0,0.5||) E1 Y1
# CONSTANT Y2
EQUATION(COEFFS=||1.0,0.4,0.3||) E2 Y2
# CONSTANT Y1 Y2{1}
GROUP SIM E1 E2
FORECAST(MODEL=SIM,FROM=11,STEPS=2,RESULTS=R)
PRINT 11 12 R
* Static: the lagged Y2 comes from the data at every entry (Y2(10) = 4,
* Y2(11) missing), the block is still solved.
FORECAST(MODEL=SIM,STATIC,FROM=11,STEPS=2,RESULTS=S)
PRINT 11 12 S
* A recursive chain: Z1 from X, Z2 from Z1 now.
EQUATION(COEFFS=||1.0,2.0||) F1 Z1
# CONSTANT X
EQUATION(COEFFS=||3.0||) F2 Z2
# Z1
GROUP CHAIN F1 F2
SET Z1 1 10 = 0.0
SET Z2 1 10 = 0.0
FORECAST(MODEL=CHAIN,FROM=11,TO=13,RESULTS=C)
PRINT 11 13 C
* A missing exogenous value makes the block missing from there on.
EQUATION(COEFFS=||2.0,0.5,1.0||) E1X Y1
# CONSTANT Y2 X
GROUP SIMX E1X E2
FORECAST(MODEL=SIMX,FROM=11,TO=13,RESULTS=M)
PRINT 11 13 M
* Steps 0 give an empty range: nothing is written.
FORECAST(MODEL=SIM,FROM=11,STEPS=0,RESULTS=R)
* A singular block stops the run with the error.
EQUATION(COEFFS=||1.0||) G1 Y1
# Y2
EQUATION(COEFFS=||1.0||) G2 Y2
# Y1
GROUP SING G1 G2
FORECAST(MODEL=SING,FROM=11,STEPS=2,RESULTS=R)
