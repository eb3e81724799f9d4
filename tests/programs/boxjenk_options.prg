* Labels, start values, headers and outputs of BOXJENK on a simulated series.
ALLOCATE 120
SEED 2717
SET E = %RAN(1.0)
SET X = %RAN(1.0)
SET Y 1 3 = E
SET Y 4 120 = 0.5*Y{1}+E+0.4*E{1}+2.0*X{3}
* Start values only (EVA prints nothing): the constant and inputs 0.1, AR
* 0.8/nAR, seasonal AR 0.7/nSAR, MA 0.3/nMA, seasonal MA 0.2/nSMA.
COMPUTE SPAN=4
BOXJENK(AR=2,MA=1,SAR=1,SMA=1,SPAN=4,CONST,MET=EVA) Y / RES COEF
DISPLAY %NREG COEF(1) COEF(2) COEF(3) COEF(4) COEF(5) COEF(6)
* Labels (the initial-guess method prints the start values): a list of AR
* lags, a seasonal lag times the span, a transfer input with numerator 2,
* denominator 1 and delay 3; the level form carries the denominator.
BOXJENK(AR=||1,4||,SAR=1,SPAN=4,INPUTS=1,MET=INI,DEFINE=EQ) Y
# X 2 1 3
BOXJENK(AR=||1,4||,SAR=1,SPAN=4,INPUTS=1,MET=EVA,DEFINE=EQ) Y
# X 2 1 3
MODIFY(PRINT) EQ
* A card with the series alone, and a regressor at lag 2.
BOXJENK(MET=INI,INPUTS=1) Y
# X
BOXJENK(MA=1,REGRESSORS,MET=INI) Y
# X{2}
* A transfer function fitted by least squares: Y on X{3} with ARMA(1,1) noise.
BOXJENK(AR=1,MA=1,INPUTS=1) Y
# X 0 0 3
* The same by the likelihood with BFGS, and the initial-guess algorithm.
BOXJENK(AR=1,MA=1,INPUTS=1,MAXL,MET=BFG,NOPRINT) Y
# X 0 0 3
DISPLAY *.#### %BETA
BOXJENK(AR=1,MA=1,CONST,MET=INI) Y
* A preliminary initial guess before Gauss-Newton, with derivatives kept.
DECLARE VECTOR[SERIES] DS
BOXJENK(AR=1,MA=1,CONST,PME=INI,DER=DS,NOPRINT) Y
DISPLAY %CONVERGED %ROWS(DS)
