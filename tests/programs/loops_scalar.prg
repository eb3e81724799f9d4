* DO loops whose body is one statement storing REAL arithmetic, each run
* again with a second statement in the body (which runs the general way):
* the values agree to the last bit. Long loops, steps down, missing values,
* a zero divisor, powers and negation, an expression too deep for the short
* way, and nested loops.
COMPUTE A = 0.0, B = 0.0
DO I=1,1000
 COMPUTE A = A + I*0.5
END DO I
DO I=1,1000
 COMPUTE B = B + I*0.5
 COMPUTE Z = 0.0
END DO I
DISPLAY A B (A-B)*1.0E30 I
COMPUTE A = 1.0, B = 1.0
DO I=1,777
 COMPUTE A = A*1.0001 - I/3.0 + 0.25
END DO I
DO I=1,777
 COMPUTE B = B*1.0001 - I/3.0 + 0.25
 COMPUTE Z = 0.0
END DO I
DISPLAY A B (A-B)*1.0E30
COMPUTE A = 2.0, B = 2.0
DO I=1,300
 COMPUTE A = -A/(I**0.5) + 1.0/I
END DO I
DO I=1,300
 COMPUTE B = -B/(I**0.5) + 1.0/I
 COMPUTE Z = 0.0
END DO I
DISPLAY A B (A-B)*1.0E30
COMPUTE A = 1.0, B = 1.0, X = 1.5, Y = 0.25
DO I=1,400
 COMPUTE A = A*0.5 + X - Y/X + (A+Y)**0.5 - I + (2.0+Y)**X + A/Y
END DO I
DO I=1,400
 COMPUTE B = B*0.5 + X - Y/X + (B+Y)**0.5 - I + (2.0+Y)**X + B/Y
 COMPUTE Z = 0.0
END DO I
DISPLAY A B (A-B)*1.0E30
COMPUTE A = 1.0, B = 1.0
DO I=1,400
 COMPUTE A = A/1.5 - (1.0+A)**Y - 1.0/I + 2.0**(I/100.0)
END DO I
DO I=1,400
 COMPUTE B = B/1.5 - (1.0+B)**Y - 1.0/I + 2.0**(I/100.0)
 COMPUTE Z = 0.0
END DO I
DISPLAY A B (A-B)*1.0E30
COMPUTE A = 0.0
DO I=10,1,-2
 COMPUTE A = A*10.0 + I
END DO I
DISPLAY A I
COMPUTE X = 1.0/0.0, A = 0.0
DO I=1,10
 COMPUTE A = A + X*I
END DO I
DISPLAY X A I
COMPUTE A = 0.0
DO I=1,10
 COMPUTE A = A + 1.0/(I - 5.0)
END DO I
DISPLAY A I
COMPUTE A = 0.0, B = 0.0
DO I=1,50
 COMPUTE A = A + (1.0+(2.0+(3.0+(4.0+(5.0+(6.0+(7.0+(8.0+(9.0+(10.0+I))))))))))/7.0
END DO I
DO I=1,50
 COMPUTE B = B + (1.0+(2.0+(3.0+(4.0+(5.0+(6.0+(7.0+(8.0+(9.0+(10.0+I))))))))))/7.0
 COMPUTE Z = 0.0
END DO I
DISPLAY A B (A-B)*1.0E30
COMPUTE A = 0.0, B = 0.0
DO J=1,3
 DO I=1,J*200
  COMPUTE A = A + I*0.25*J
 END DO I
 DO I=1,J*200
  COMPUTE B = B + I*0.25*J
  COMPUTE Z = 0.0
 END DO I
END DO J
DISPLAY A B (A-B)*1.0E30 I J
* Bodies that call built-in functions of one REAL argument, each run again
* the general way: nested in arithmetic, the target read several times and
* inside a call, the index as either operand, a step down, missing arguments
* and arguments outside a function's domain, a body the short way refuses
* (a function of two arguments) just before one it takes, loops of no pass
* and of one.
COMPUTE A = 0.0, B = 0.0
DO I=1,1000
 COMPUTE A = A + SIN(I*0.001)*2.0 - COS(A)/(1.0 + ABS(A))
END DO I
DO I=1,1000
 COMPUTE B = B + SIN(I*0.001)*2.0 - COS(B)/(1.0 + ABS(B))
 COMPUTE Z = 0.0
END DO I
DISPLAY A B (A-B)*1.0E30 I
COMPUTE A = 0.5, B = 0.5
DO I=1,300
 COMPUTE A = I - A/(1.0 + A*A) + EXP(I/(-100.0)) - SQRT(I + A*A)
END DO I
DO I=1,300
 COMPUTE B = I - B/(1.0 + B*B) + EXP(I/(-100.0)) - SQRT(I + B*B)
 COMPUTE Z = 0.0
END DO I
DISPLAY A B (A-B)*1.0E30 I
COMPUTE A = 1.0, B = 1.0, X = 1.5
DO I=20,1,-3
 COMPUTE A = X - (A*0.5) + 2.0/(1.0 + A) + I**(1.0/(A + 2.0)) + TAN(A/I) + %ATAN(-A)
END DO I
DO I=20,1,-3
 COMPUTE B = X - (B*0.5) + 2.0/(1.0 + B) + I**(1.0/(B + 2.0)) + TAN(B/I) + %ATAN(-B)
 COMPUTE Z = 0.0
END DO I
DISPLAY A B (A-B)*1.0E30 I
COMPUTE A = 0.0, B = 0.0
DO I=1,40
 COMPUTE A = %ACOS(I/20.0 - 1.0) + %ASIN(I/20.0 - 1.0) + %COSH(I/40.0) + %SINH(A/9.0) + %TANH(A)
END DO I
DO I=1,40
 COMPUTE B = %ACOS(I/20.0 - 1.0) + %ASIN(I/20.0 - 1.0) + %COSH(I/40.0) + %SINH(B/9.0) + %TANH(B)
 COMPUTE Z = 0.0
END DO I
DISPLAY A B (A-B)*1.0E30 I
COMPUTE A = 0.0, B = 0.0
DO I=1,200
 COMPUTE A = A*0.5 + %COT(I*0.1) + %SEC(I*0.1) + %CSC(I*0.1) + %SIGN(A - 3.0) + %FRAC(I/(-7.0))
END DO I
DO I=1,200
 COMPUTE B = B*0.5 + %COT(I*0.1) + %SEC(I*0.1) + %CSC(I*0.1) + %SIGN(B - 3.0) + %FRAC(I/(-7.0))
 COMPUTE Z = 0.0
END DO I
DISPLAY A B (A-B)*1.0E30
COMPUTE A = 0.0, B = 0.0
DO I=1,200
 COMPUTE A = %DENSITY(I/50.0) + %CDF(A - 1.0) + %ZTEST(I) + %INVNORMAL(I/201.0) + %MILLS(A) + %DMILLS(-A)
END DO I
DO I=1,200
 COMPUTE B = %DENSITY(I/50.0) + %CDF(B - 1.0) + %ZTEST(I) + %INVNORMAL(I/201.0) + %MILLS(B) + %DMILLS(-B)
 COMPUTE Z = 0.0
END DO I
DISPLAY A B (A-B)*1.0E30
COMPUTE A = 0.0, B = 0.0
DO I=1,60
 COMPUTE A = %GAMMA(I/10.0) + %LNGAMMA(I*0.3) + %DIGAMMA(A) + %TRIGAMMA(I) + %LNLOGISTIC(A - I) + %FACTORIAL(I/6.0)
END DO I
DO I=1,60
 COMPUTE B = %GAMMA(I/10.0) + %LNGAMMA(I*0.3) + %DIGAMMA(B) + %TRIGAMMA(I) + %LNLOGISTIC(B - I) + %FACTORIAL(I/6.0)
 COMPUTE Z = 0.0
END DO I
DISPLAY A B (A-B)*1.0E30
COMPUTE A = 0.0, B = 0.0, Y = 1.0E45
DO I=1,20
 COMPUTE A = A + %OVCHECK(Y*I*I) + LOG(I - 10.0) + 1.0
END DO I
DO I=1,20
 COMPUTE B = B + %OVCHECK(Y*I*I) + LOG(I - 10.0) + 1.0
 COMPUTE Z = 0.0
END DO I
DISPLAY A B (A-B)*1.0E30 I
COMPUTE A = 0.0, B = 0.0
DO I=1,20
 COMPUTE A = SQRT(5.0 - I) + A + %NOPREC(A - 1.0)
END DO I
DO I=1,20
 COMPUTE B = SQRT(5.0 - I) + B + %NOPREC(B - 1.0)
 COMPUTE Z = 0.0
END DO I
DISPLAY A B (A-B)*1.0E30 I
COMPUTE A = 0.0
DO I=-2,-9,-1
 COMPUTE A = A + %MAX(A, I*1.0) + EXP(I*1.0)
END DO I
DISPLAY A I
COMPUTE X = 1.0/0.0, A = 0.0
DO I=1,3
 COMPUTE A = SIN(X) + I
END DO I
DISPLAY X A I
COMPUTE A = 7.0
DO I=1,0
 COMPUTE A = A + SIN(I*1.0)
END DO I
DISPLAY A I
DO I=5,5
 COMPUTE A = A + LOG(I*1.0)
END DO I
DISPLAY A I
