* Structural covariance models of a 3 x 3 covariance from 100 observations.
* A just-identified recursive factor is the inverse of the unit-lower LDL'
* factor; the overidentified B model is checked against R's optim
* (make_systems_reference.R; R 4.2.2) and the values it converges to.
COMPUTE [SYMMETRIC] SIG = ||4.0|1.2,3.0|0.8,0.6,2.0||
NONLIN A21 A31 A32
COMPUTE A21=A31=A32=0.0
* A formula declared RECTANGULAR takes a matrix expression.
DECLARE FRML[RECT] AF
FRML AF = ||1.0,0.0,0.0|A21,1.0,0.0|A31,A32,1.0||
CVMODEL(OBS=100,A=AF,CVCRIT=1.0E-8,FACTOR=FA) SIG
DISPLAY "recursive" ABS(%BETA(1)+0.3)<3.0E-8 ABS(%BETA(2)+0.15909090909090909)<1.6E-8 $
  ABS(%BETA(3)+0.13636363636363638)<1.4E-8 ABS(%LOGL/-422.671392022586-1)<1.0E-10 %NDFTEST %CDSTAT
* Standard errors from the curvature at the estimates: A21 is the regression
* coefficient of the second variable on the first, se sqrt((3-1.2^2/4)/(100 4)).
DISPLAY "A21 se" ABS(%STDERRS(1)/SQRT(2.64/400)-1)<1.0E-5
* The factor reproduces SIG.
COMPUTE [RECT] BACK = FA*TR(FA)
DISPLAY "factor" ABS(BACK(2,1)-1.2)<1.0E-6 ABS(BACK(3,3)-2.0)<1.0E-6
* Unit structural variances, five free coefficients: one overidentifying
* restriction tested by the likelihood ratio.
NONLIN B11 B21 B22 B32 B33
COMPUTE B11=B22=B33=1.0, B21=B32=0.0
DECLARE FRML[RECT] BF
FRML BF = ||B11,0.0,0.0|B21,B22,0.0|0.0,B32,B33||
CVMODEL(OBS=100,DMATRIX=IDENTITY,B=BF) SIG
DISPLAY "B model" ABS(%BETA(1)/2.0-1)<1.0E-6 ABS(%BETA(2)/0.521739130434783-1)<1.0E-6 $
  ABS(%BETA(3)/1.62669135477665-1)<1.0E-6 ABS(%BETA(4)/0.240552300642068-1)<1.0E-6 $
  ABS(%BETA(5)/1.39360489043911-1)<1.0E-6
* B11 is the standard deviation of the first variable: se 2/sqrt(2 100).
DISPLAY "B11 se" ABS(%STDERRS(1)/SQRT(0.02)-1)<1.0E-5
DISPLAY "LR test" ABS(%LOGL/-576.840472469539-1)<1.0E-10 ABS(%CDSTAT/8.33816089390511-1)<1.0E-8 ABS(%SIGNIF/0.00388208757805449-1)<1.0E-8 %NDFTEST
* A direct covariance model: V = B B' gives the same likelihood.
NONLIN B11 B21 B22 B32 B33
DECLARE FRML[SYMM] VF
FRML VF = ||B11^2|B11*B21,B21^2+B22^2|0.0,B22*B32,B32^2+B33^2||
CVMODEL(OBS=100,V=VF,NOPRINT) SIG
DISPLAY "V model" ABS(%LOGL/-576.840472469539-1)<1.0E-10
* The observation count of the last regression.
ALLOCATE 50
SET X = T
SET Y = 2*X+%RAN(1.0)
LINREG(NOPRINT) Y
# CONSTANT X
NONLIN A21 A31 A32
COMPUTE A21=A31=A32=0.0
CVMODEL(A=AF,NOPRINT) SIG
DISPLAY "from LINREG" %NOBS
* A matrix of the wrong size.
DECLARE FRML[RECT] A2
FRML A2 = ||1.0,0.0|A21,1.0||
CVMODEL(OBS=100,A=A2) SIG
