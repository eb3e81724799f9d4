* Result series named on supplementary cards are created as needed, typed
* and in compiled code. The AR(1) y = 0.8 y{1} with variance 9 has the
* closed forms: responses 3 x 0.8**(s-1), forecast standard errors
* 3 x SQRT(1 + 0.64 + ... + 0.64**(s-1)), forecasts from 5.0 of 5 x 0.8**s.
ALLOCATE 20
SET Y = 5.0
EQUATION(COEFFS=||0.8||,VARIANCE=9.0) EAR Y
# Y{1}
FORECAST 1 3 11
# EAR FA
IMPULSE(NOPRINT) 1 3
# EAR IRA
ERRORS(NOPRINT) 1 3
# EAR ERA
PRINT 11 13 FA
PRINT 1 3 IRA ERA
DISPLAY "forecast" FA(11)==4.0 ABS(FA(12)-3.2)<1.0E-15 ABS(FA(13)-2.56)<1.0E-15
DISPLAY "impulse" IRA(1)==3.0 ABS(IRA(2)-2.4)<1.0E-15 ABS(IRA(3)-1.92)<1.0E-15
DISPLAY "errors" ERA(1)==3.0 ABS(ERA(2)-3.0*SQRT(1.64))<1.0E-14 ABS(ERA(3)-3.0*SQRT(2.0496))<1.0E-14
* STEPS: forecasts and errors; SIMULATE with no variance is the forecast.
SET YS = 0.5*T
EQUATION(COEFFS=||0.8||,VARIANCE=9.0) ES YS
# YS{1}
STEPS 1 2 5
# ES SF 5 SE
DISPLAY "steps" SF(5)==0.8*YS(4) SE(6)==YS(6)-0.8*YS(5)
DECLARE SYMMETRIC ZERO(1,1)
COMPUTE ZERO(1,1) = 0.0
SIMULATE 1 3 11 ZERO
# EAR SA
DISPLAY "simulate" SA(11)==FA(11) SA(13)==FA(13)
* HISTORY: the base forecast goes to HB (its component to the series after it).
SET E = %IF(%MOD(T,2)==0,0.5,-0.5)
SET YH = E
SET YH 2 20 = 0.8*YH{1}+E
LINREG(DEFINE=EH,NOPRINT) YH 2 20 RH
# YH{1}
HISTORY 1 4 10
# EH HB
DISPLAY "history" ABS(HB(13)-%BETA(1)**4*YH(9))<1.0E-12
* NNTEST writes the output series it names.
SET X1 = T/20.0
SET Z1 = 0.3+0.4*X1
SEED 4711
NNL(NOTRACE,ITERS=200,SAVE=MEM) 1 20
# X1
# Z1
NNTEST 1 4 MEM
# X1
# YHAT
DISPLAY "nntest" %DEFINED(YHAT) YHAT(1)<>%NA YHAT(4)<>%NA
* In compiled code: a procedure that forecasts into a series of its own.
PROCEDURE FOUR
FORECAST 1 3 11
# EAR FP
END
@FOUR
DISPLAY "compiled" FP(11)==FA(11) FP(13)==FA(13)
DO I=1,2
 IMPULSE(NOPRINT) 1 3
 # EAR IRL
END DO
DISPLAY "loop" IRL(3)==IRA(3)
