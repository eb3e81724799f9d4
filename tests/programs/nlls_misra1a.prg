* NIST Misra1a: the formula of the residual itself (no dependent variable)
* gives the same estimates as the fitted value with Y as the dependent
* variable, from the same start.
ENV NOECHO
ALLOCATE 14
DECLARE VECTOR C
COMPUTE C = ||10.07|14.73|17.94|23.93|29.61|35.18|40.02|44.82|50.76|55.05|61.01|66.40|75.47|81.78||
SET Y = C(T)
COMPUTE C = ||77.6|114.9|141.1|190.8|239.9|289.0|332.8|378.4|434.8|477.3|536.8|593.1|689.1|760.0||
SET X = C(T)
NONLIN B1 B2
FRML F Y = B1*(1-EXP(-B2*X))
FRML G = Y-B1*(1-EXP(-B2*X))
COMPUTE B1 = 500.0, B2 = 0.0001
NLLS(FRM=F,CVC=1.0E-10,ITE=1000,NOPRINT) Y
COMPUTE [VECTOR] BF = %BETA
COMPUTE B1 = 500.0, B2 = 0.0001
NLLS(FRM=G,CVC=1.0E-10,ITE=1000,NOPRINT)
DISPLAY ABS(%BETA(1)-BF(1))<=1.0E-12*BF(1) ABS(%BETA(2)-BF(2))<=1.0E-12*BF(2) %NOBS
* An entry the sample leaves out has no residual.
COMPUTE B1 = 500.0, B2 = 0.0001
NLLS(FRM=F,SMP=T.NE.3,NOPRINT) Y / RS
DISPLAY RS(3) %NOBS %CONVERGED
*
ENV ECHO
* An evaluation at start 2: the statistics of the start values, no
* convergence lines; the residuals and coefficients into series.
COMPUTE B1 = 250.0, B2 = 0.0005
NLLS(FRM=F,MET=EVA) Y / RES COE
DISPLAY ##.########## %RSS
DISPLAY RES(1) COE(1) COE(2) B1 B2
*
* X(5) missing: the formula cannot be computed there at the start values,
* and the entry leaves the sample.
SET X 5 5 = %NA
COMPUTE B1 = 250.0, B2 = 0.0005
NLLS(FRM=F,CVC=1.0E-10) Y
DISPLAY %NOBS %NMISS %CONVERGED
*
* On a panel a lag that reaches into the previous individual reads as
* missing: the first entry of each individual leaves the sample.
CALENDAR(PANELOBS=5)
ALLOCATE 3//5
SET X = T
SET Y = 0.5+0.5*X+0.01*SIN(T*T)
NONLIN A B
FRML FP Y = A+B*X{1}
COMPUTE A = 0.0, B = 0.0
NLLS(FRM=FP,CVC=1.0E-10,NOPRINT) Y
DISPLAY %NOBS %NMISS ##.### %BETA
