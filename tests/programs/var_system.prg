* Systems as users define them beside the plain VAR: arrays named by KFSET,
* given equation variances, systems of existing equations and models, on
* data set here.
ALLOCATE 60
SET A = SIN(0.7*T)+0.05*T
SET B = COS(1.3*T)+0.3*A{1}
SET C = SIN(T*T)
SET W = 1.0+0.5*SIN(T)
* NAME makes one array per equation: P1 P2 P3, each K x K after ESTIMATE.
SYSTEM
VARIABLES A B C
LAGS 1 2
DET CONSTANT
KFSET(NAME="P")
END(SYSTEM)
ESTIMATE(NOPRINT,DFC=2)
DISPLAY %ROWS(P1) %ROWS(P3) P2(7,7)==P1(7,7) %NDF
* The prior summary's %PRIOR is a copy: a later SPECIFY of another size
* leaves it alone.
SPECIFY(TIGHT=0.1) 0.25
END(SYSTEM)
COMPUTE PR = %PRIOR
SYSTEM
VARIABLES A B
SPECIFY(NOPRINT) 0.5
DISPLAY %ROWS(%PRIOR) %COLS(%PRIOR) %PRIOR(3,3)
* Given equation variances: the covariance is scaled by them and the
* statistics are chi-squared.
SYSTEM
VARIABLES A B
LAGS 1
DET CONSTANT
KFSET(V=||4.0|9.0||) Q
END(SYSTEM)
ESTIMATE(SIGMA,CVOUT=S) 3 60
DISPLAY %NDF S(2,1)==%SIGMA(2,1)
COMPUTE Q4 = Q
* Variances as series on the card: the value at the sample's last entry.
KFSET(VARIANCES=KNOWN,NOCONSTANT) Q
# W W
END(SYSTEM)
ESTIMATE(NOPRINT) 3 60
DISPLAY ABS(Q(2,1)-Q4(2,1)/4.0*W(60))<=1.0E-12*ABS(Q(2,1))
* A system of two existing equations with different regressors, its cross
* products once; a spread weights the entries.
EQUATION EA A
# CONSTANT A{1} B{1}
EQUATION EB B
# CONSTANT A{1} C
SYSTEM(CMOMENT) EA EB
END(SYSTEM)
ESTIMATE(SPREAD=W,COE=NOTAVAR) 2 60
* The common sample starts at 3 (B{1} needs A at 0).
LINREG(SPREAD=W,NOPRINT) B 3 60
# CONSTANT A{1} C
COMPUTE CB = %EQNCOEFFS(EB)
DISPLAY ABS(CB(3)-%BETA(3))<=1.0E-12*ABS(%BETA(3)) %NREGSYSTEM
* Equations of different lengths: COE has the longest's rows, the shorter
* padded with missing values.
EQUATION EC C
# CONSTANT A{1} B{1} C{1}
SYSTEM EA EC
END(SYSTEM)
ESTIMATE(NOPRINT,COE=NOTAVAR) 3 60
COMPUTE CC = %EQNCOEFFS(EC)
DISPLAY %ROWS(NOTAVAR) NOTAVAR(4,2)==CC(4) NOTAVAR(4,1)
* One equation: its coefficients into series at the sample's last entry.
DECLARE VECTOR[SERIES] HIST
SYSTEM EA
END(SYSTEM)
ESTIMATE(NOPRINT,COHISTORY=HIST) 2 50
KALMAN(COHISTORY=HIST,CHANGE=CH)
COMPUTE CA = %EQNCOEFFS(EA)
PRINT 49 51 HIST
DISPLAY CA(3) %ROWS(CH)
* A model's equations, estimated as they stand.
GROUP TWO EA EB
ESTIMATE(MODEL=TWO,NOPRINT) 2 60
DISPLAY %NVAR %NREGSYSTEM %MODELGETVCV(TWO)
* A model made by the system: its equations are named after it.
SYSTEM(MODEL=MB)
VARIABLES A B
LAGS 1
END(SYSTEM)
DISPLAY %MODELSIZE(MB) %MODELLABEL(MB,1)
