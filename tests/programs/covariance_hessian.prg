* The covariance of fits by quasi-Newton optimisers is the inverse of the
* Hessian at the estimates, not the optimiser's metric. References:
* make_covariance_reference.R writes the data and R's figures (glm, fGarch,
* arima); make_covariance_reference.py maximises the same likelihoods and
* takes their Hessians by extrapolated central differences.
*
* FIND by BFGS on the logit likelihood of vs on mpg (mtcars): glm's standard
* errors, from the exact information, which is the logit's Hessian.
ALLOCATE 32
OPEN DATA mtcars.csv
DATA(FORMAT=CDF,ORG=OBS) / VS AM MPG WT HP QSEC
OPEN DATA find_logit.csv
DATA(FORMAT=CDF,ORG=OBS) 1 2 EST SE LOGL
DECLARE REAL LOGLIK
NONLIN B0 B1
COMPUTE B0 = B1 = 0.0
FIND(MET=BFG,STD,CVC=1.0E-8) MAX LOGLIK
  SSTATS / VS*(B0+B1*MPG)-LOG(1+EXP(B0+B1*MPG))>>LOGLIK
END
DISPLAY "FIND" ABS(%STDERRS(1)-SE(1))<=1.0E-4 ABS(%STDERRS(2)-SE(2))<=1.0E-5 $
  ABS(%BETA(1)/EST(1)-1)<=1.0E-4 ABS(%BETA(2)/EST(2)-1)<=1.0E-4 ABS(%FUNCVAL-LOGL(1))<=1.0E-8
*
* Under constraints: Z (Z'HZ)^-1 Z' for H the Hessian of the Lagrangian and
* Z the directions the active rows leave free. X1+X2 = 1 on a bowl of
* Hessian 2I: variances 1/4. A linear objective on the unit circle, whose
* curvature is the constraint's: at X = Y = -1/sqrt(2) the Lagrangian's
* Hessian is sqrt(2) I, variances 1/(2 sqrt(2)), correlation -1.
NONLIN X1 X2 X1+X2==1.0
COMPUTE X1 = 0.0, X2 = 0.0
FIND(MET=BFG,STD,CVC=1.0E-8,NOPRINT) MIN (X1-1)^2+(X2-2)^2
END
DISPLAY "plane" ABS(%STDERRS(1)-0.5)<=1.0E-8 ABS(%STDERRS(2)-0.5)<=1.0E-8
NONLIN X Y X*X+Y*Y==1.0
COMPUTE X = -0.5, Y = -0.6
FIND(MET=BFG,STD,VCV,CVC=1.0E-8) MIN X+Y
END
DISPLAY "circle" ABS(X+SQRT(0.5))<=1.0E-6 ABS(%STDERRS(1)/SQRT(1.0/(2.0*SQRT(2.0)))-1)<=1.0E-5 $
  ABS(%STDERRS(2)/SQRT(1.0/(2.0*SQRT(2.0)))-1)<=1.0E-5
*
* MAXIMIZE by BFGS: the probit of vs on mpg.
OPEN DATA maximize_probit.csv
DATA(FORMAT=CDF,ORG=OBS) 1 2 EST SE VALUE
NONLIN C0 C1
FRML PLL = VS*LOG(%CDF(C0+C1*MPG))+(1-VS)*LOG(%CDF(-C0-C1*MPG))
COMPUTE C0 = C1 = 0.0
MAXIMIZE(METHOD=BFGS,CVC=1.0E-8,NOPRINT) PLL
DISPLAY "MAXIMIZE" ABS(%STDERRS(1)/SE(1)-1)<=1.0E-4 ABS(%STDERRS(2)/SE(2)-1)<=1.0E-4 $
  ABS(%BETA(1)/EST(1)-1)<=1.0E-6 ABS(%LOGL-VALUE(1))<=1.0E-10
*
* NLSYSTEM under a constraint, which the restricted BFGS steps impose: the
* covariance of the constrained estimates from the Hessian of the criterion.
OPEN DATA nlsystem_constrained.csv
DATA(FORMAT=CDF,ORG=OBS) 1 4 EST SE VALUE
NONLIN A1 G1 A2 G2 G1==G2
FRML F1 MPG = A1*EXP(G1*(HP-150)/100)
FRML F2 QSEC = A2*EXP(G2*(HP-150)/100)
COMPUTE A1 = 20.0, G1 = -0.3, A2 = 17.0, G2 = -0.3
NLSYSTEM(ITERATIONS=500,CVC=1.0E-9) / F1 F2
DISPLAY "NLSYSTEM" ABS(%STDERRS(1)/SE(1)-1)<=1.0E-4 ABS(%STDERRS(2)/SE(2)-1)<=1.0E-4 $
  ABS(%STDERRS(3)/SE(3)-1)<=1.0E-4 ABS(%STDERRS(4)/SE(4)-1)<=1.0E-4 ABS(%BETA(2)/EST(2)-1)<=1.0E-6
*
* BOXJENK by BFGS on the conditional sum of squares of lh's ARMA(1,1) with a
* mean: SEESQ times twice the inverse Hessian of the sum of squares. R's
* arima(method = "CSS") takes its Hessian of n/2 log(RSS/n) with n = 48
* where SEESQ divides by 47 - 3: its standard errors times sqrt(48/44).
ALLOCATE 48
OPEN DATA lh.csv
DATA(FORMAT=CDF,ORG=OBS) / LH
OPEN DATA boxjenk_css_hessian.csv
DATA(FORMAT=CDF,ORG=OBS) 1 3 EST SE VALUE
OPEN DATA boxjenk_css.csv
DATA(FORMAT=CDF,ORG=OBS) 1 3 REST RSE NUSED
BOXJENK(AR=1,MA=1,CONST,MET=BFG,CVC=1.0E-9) LH
DISPLAY "BOXJENK" ABS(%STDERRS(1)/SE(1)-1)<=1.0E-4 ABS(%STDERRS(2)/SE(2)-1)<=1.0E-4 $
  ABS(%STDERRS(3)/SE(3)-1)<=1.0E-4 ABS(%RSS/VALUE(1)-1)<=1.0E-10
DISPLAY "arima" ABS(%STDERRS(2)/(RSE(2)*SQRT(48.0/44.0))-1)<=1.0E-4 ABS(%STDERRS(3)/(RSE(3)*SQRT(48.0/44.0))-1)<=1.0E-4
*
* DLM by BFGS: the local level of Nile over the log variances.
ALLOCATE 100
OPEN DATA nile.csv
DATA(FORMAT=CDF,ORG=OBS) / NILE
OPEN DATA dlm_nile.csv
DATA(FORMAT=CDF,ORG=OBS) 1 2 EST SE VALUE
NONLIN(PARMSET=NP) LSV LSW
COMPUTE LSV = 9.0, LSW = 7.0
DLM(A=1.0,C=1.0,Y=NILE,SV=EXP(LSV),SW=EXP(LSW),EXA,PAR=NP,MET=BFG) 1 100
DISPLAY "DLM" ABS(%STDERRS(1)/SE(1)-1)<=1.0E-4 ABS(%STDERRS(2)/SE(2)-1)<=1.0E-4 $
  ABS(LSV/EST(1)-1)<=1.0E-6 ABS(LSW/EST(2)-1)<=1.0E-6 ABS(%LOGL-VALUE(1))<=1.0E-8
*
* GARCH(1,1) with t errors on the DEM/GBP returns by BFGS: the shape's
* standard error is the Hessian's (fGarch's own, on its slightly different
* start of the recursion, 0.4012), not a third of it.
ALLOCATE 1974
OPEN DATA dem2gbp.csv
DATA(FORMAT=CDF,ORG=OBS) / R
OPEN DATA garch_t.csv
DATA(FORMAT=CDF,ORG=OBS) 1 5 EST SE VALUE
OPEN DATA garch_fgarch.csv
DATA(FORMAT=CDF,ORG=OBS) 1 5 FEST FSE FLOGL
GARCH(DIST=T,CVC=1.0E-8) 1 1974 R
DISPLAY "GARCH" ABS(%STDERRS(5)/SE(5)-1)<=1.0E-4 ABS(%STDERRS(1)/SE(1)-1)<=1.0E-4 $
  ABS(%STDERRS(2)/SE(2)-1)<=1.0E-4 ABS(%STDERRS(3)/SE(3)-1)<=1.0E-4 ABS(%STDERRS(4)/SE(4)-1)<=1.0E-4
DISPLAY "GARCH fit" ABS(%BETA(5)/EST(5)-1)<=1.0E-5 ABS(%LOGL-VALUE(1))<=1.0E-7 ABS(%STDERRS(5)/FSE(5)-1)<=0.02
* BHHH keeps the outer products of the gradients, and says so.
GARCH(DIST=T,MET=BHHH,CVC=1.0E-8) 1 1974 R
