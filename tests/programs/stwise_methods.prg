* STWISE: backward, stepwise and forward choice of regressors.
* Reference values from tests/estimation/data/make_linfamily_reference.R.
ALLOCATE 40
SET X1 = SIN(0.7*T)+0.05*T
SET X2 = COS(1.3*T)
SET X3 = COS(2.9*T)
SET X4 = 0.5*SIN(1.1*T)
SET E = SIN(T*T)
SET U 1 1 = E
SET U 2 40 = 0.6*U{1}+E
SET Y = 2+1.5*X1-0.8*X2+U
* Backward from all five with the constant forced: X4, then X3 go.
STWISE(METHOD=BACKWARD,FORCE=1) Y
# CONSTANT X1 X2 X3 X4
DISPLAY %NREG ABS(%RSS-17.623125572318383)<=1.0E-10*17.6
* The levels of the stepping lines are those of the t tests in R.
STWISE(METHOD=BACKWARD,FORCE=1,SLS=0.9,NOPRINT) Y
# CONSTANT X1 X2 X3 X4
DISPLAY %NREG
STWISE(METHOD=BACKWARD,FORCE=1,SLS=0.0,NOPRINT) Y
# CONSTANT X1 X2 X3 X4
DISPLAY %NREG
* Stepwise from nothing; forward with a loose level takes all.
STWISE(TITLE="Stepwise from none") Y / RS CS
# CONSTANT X1 X2 X3 X4
DISPLAY RS(40)-%RESIDS(40) CS(2)-%BETA(2)
STWISE(METHOD=FORWARD,SLENTER=0.9,NOPRINT) Y
# CONSTANT X1 X2 X3 X4
DISPLAY %NREG
* No candidate enters: nothing is estimated.
STWISE(METHOD=FORWARD,SLENTER=0.0) Y
# X3 X4
