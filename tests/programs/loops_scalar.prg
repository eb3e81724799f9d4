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
