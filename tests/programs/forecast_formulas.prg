* Forecasts and shocks of small systems given by equation cards and formulas.
ALLOCATE 14
DECLARE SERIES R1 R2 C1 C2
* An AR(1) with variance 4: responses 2, 1, 0.5; standard errors 2, sqrt(5),
* sqrt(5.25).
EQUATION(COEFFS=||0.5||,VARIANCE=4.0) EAR Y
# Y{1}
IMPULSE 1 3
# EAR R1
ERRORS 1 3
# EAR R2
PRINT(PICTURE="*.###############") 1 3 R1 R2
* A simultaneous pair from cards: one block, inverted once.
SET Y1 1 10 = T
SET Y2 1 10 = 4
EQUATION(COEFFS=||2.0,0.5||) E1 Y1
# CONSTANT Y2
EQUATION(COEFFS=||1.0,0.4,0.3||) E2 Y2
# CONSTANT Y1 Y2{1}
FORECAST 2 2 11
# E1 C1
# E2 C2
PRINT(PICTURE="*.###############") 11 12 C1 C2
* The same pair as formulas, solved by Gauss-Seidel sweeps; each formula
* holds at the solution and the data are left as they were.
FRML F1 Y1 = 2.0+0.5*Y2
FRML F2 Y2 = 1.0+0.4*Y1+0.3*Y2{1}
GROUP FM F1>>G1 F2>>G2
FORECAST(MODEL=FM,FROM=11,STEPS=2,CVCRIT=1.0E-10)
SET D1 11 12 = G1-(2.0+0.5*G2)
SET D2 11 12 = G2-(1.0+0.4*G1+0.3*%IF(T==11,Y2{1},G2{1}))
SET DC1 11 12 = G1-C1
SET DC2 11 12 = G2-C2
PRINT(PICTURE="*.###############") 11 12 G1 G2 D1 D2 DC1 DC2
DISPLAY %CONVERGED Y1(11) Y2(11)
* A missing exogenous value leaves both missing from there on.
SET X 1 14 = 0.0
SET X 12 12 = %NA
FRML F1X Y1 = 2.0+0.5*Y2+X
GROUP FMX F1X>>H1 F2>>H2
FORECAST(MODEL=FMX,FROM=11,TO=13,CVCRIT=1.0E-10)
PRINT 11 13 H1 H2
* A cycle that never settles: A = 1 - B, B = 1 + A from A 0.5, B 3.
SET A 1 1 = 0.5
SET B 1 1 = 3.0
FRML FA A = 1-B
FRML FB B = 1+A
GROUP CYC FA>>AS FB>>BS
FORECAST(MODEL=CYC,FROM=2,STEPS=1)
DISPLAY AS(2) BS(2) %CONVERGED %CVCRIT A(2) B(2)
* Damping settles it at A 0, B 1.
FORECAST(MODEL=CYC,FROM=2,STEPS=1,DAMP=0.5)
DISPLAY *.###### AS(2) BS(2) %CONVERGED
* A damping of 2 is no damping: the cycle again.
FORECAST(MODEL=CYC,FROM=2,STEPS=1,DAMP=2.0)
DISPLAY AS(2) BS(2) %CONVERGED
* One-step forecasts of the pair from cards: forecast and error series.
DECLARE SERIES SF1 SE1 SF2 SE2
SET Y1 11 12 = 4.0
SET Y2 11 12 = 3.5
STEPS 2 2 11
# E1 SF1 11 SE1
# E2 SF2 11 SE2
PRINT 11 12 SF1 SE1 SF2 SE2
* Explicit first-period shocks move the dynamic path.
DECLARE SERIES K1 K2
FORECAST(SHOCKS=||1.0,0.0||) 2 2 11
# E1 K1
# E2 K2
PRINT 11 12 K1 K2
* A singular covariance: the second shock has no impact of its own (a zero
* column), and shock 0 traces them all.
DECLARE SYMMETRIC SING(2,2)
COMPUTE SING=||1.0|1.0,1.0||
IMPULSE(CV=SING) 2 2 0
# E1
# E2
* A single equation from cards, static with its errors in-sample.
LINREG(DEFINE=EAR2,NOPRINT) Y1 2 10
# CONSTANT Y1{1}
UFORECAST(EQUATION=EAR2,STATIC,ERRORS=UER) UST 3 10
PRINT 3 10 UST UER
* The SMPL gives the range when the instruction gives none.
SMPL 11 12
DECLARE SERIES S1 S2
FORECAST 2
# E1 S1
# E2 S2
SMPL
PRINT 11 12 S1 S2
* Bootstrap draws come from the residuals of the sample (here -1 and 1
* about a mean of 2), so every path value is 1 or 3.
SET W 1 10 = %IF(T<=5,1.0,3.0)
LINREG(DEFINE=EW,NOPRINT) W 1 10
# CONSTANT
SEED 1
UFORECAST(EQUATION=EW,BOOTSTRAP) WB 11 14
PRINT 11 14 WB
* An ARMA(1,1): the moving-average term reads the last residual, then the
* shocks of the forecast (none); psi weights 1 and AR+MA; static one-step
* forecasts are the fitted values.
ALLOCATE 110
SEED 3
SET E 1 100 = %RAN(1.0)
SET Y 1 1 = E
SET Y 2 100 = 0.6*Y{1}+E+0.3*E{1}
BOXJENK(AR=1,MA=1,DEFINE=EA,NOPRINT) Y 3 100
UFORECAST(EQUATION=EA,STDERRS=ES) YF 101 103
COMPUTE AF1 = %BETA(1)*Y(100)+%BETA(2)*%RESIDS(100)
COMPUTE AF2 = %BETA(1)*AF1
COMPUTE AV2 = (1+(%BETA(1)+%BETA(2))**2)*%SEESQ
DISPLAY ABS(AF1-YF(101))<1.0E-12 ABS(AF2-YF(102))<1.0E-12 ABS(%SEESQ-ES(101)**2)<1.0E-12 ABS(AV2-ES(102)**2)<1.0E-12
UFORECAST(EQUATION=EA,STATIC) YS 90 100
SET AD 90 100 = Y-YS-%RESIDS
DISPLAY %MAXVALUE(%ABS(AD))<1.0E-12
* Theil statistics of an equation from a card: two runs of three origins
* accumulate (counts 3, then 6).
SET TY 1 20 = SIN(T)+T/10
LINREG(DEFINE=ETY,NOPRINT) TY 2 15
# CONSTANT TY{1}
THEIL(SETUP,STEPS=2,EST=3)
# ETY
THEIL 10
THEIL(DUMP)
THEIL 13
THEIL(DUMP,WINDOW="Theil")
* Shock paths from a series card, first-period shocks from a card and a
* shock matrix: a path of ones on Y1 is the matrix of two rows (1, 0).
DECLARE SERIES PT
SET PT 1 14 = 1.0
FORECAST(PATHS) 2 2 11
# E1 K1
# E2 K2
# PT
PRINT 11 12 K1 K2
FORECAST(MATRIX=||1.0,0.0|1.0,0.0||) 2 2 11
# E1 K1
# E2 K2
PRINT 11 12 K1 K2
FORECAST(INPUT) 2 2 11
# E1 K1
# E2 K2
# 1.0 0.0
PRINT 11 12 K1 K2
* Labels name the shocks; the responses of each shock are printed too.
ALLOCATE 14
EQUATION(COEFFS=||2.0,0.5||,VARIANCE=1.0) V1 Y1
# CONSTANT Y2
EQUATION(COEFFS=||1.0,0.4,0.3||,VARIANCE=2.0) V2 Y2
# CONSTANT Y1 Y2{1}
DECLARE VECTOR[STRING] LB(2)
COMPUTE LB(1)="first", LB(2)="second"
ERRORS(IMPULSES,LABELS=LB) 2 2
# V1
# V2
