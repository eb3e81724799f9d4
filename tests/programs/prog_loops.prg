DO I=10,1,-2
 DISPLAY I
END DO
DISPLAY "after" I
DO I=1,10,-1
 DISPLAY "never"
END DO
DISPLAY "after" I
COMPUTE [INTEGER] K = 99
DOFOR K = 1 TO 3 5
 DISPLAY "K" K
END DOFOR
DISPLAY "after" K
COMPUTE N = 0
WHILE N < 3 {
  COMPUTE N = N + 1
  DISPLAY "while" N
}
END
COMPUTE N = 0
UNTIL N >= 2 {
  COMPUTE N = N + 1
  DISPLAY "until" N
}
END
COMPUTE N = 0
LOOP
 COMPUTE N = N + 1
 IF N == 2
  NEXT
 IF N > 4
  BREAK
 DISPLAY "loop" N
END LOOP
DO I=1,2
 DO J=1,3
  IF J == 2 ; NEXT
  DISPLAY "nested" I J
 END DO
END DO
DO I=1,4
 IF I == 1
  DISPLAY "one"
 ELSE IF I == 2
  DISPLAY "two"
 ELSE
  DISPLAY "many" I
END DO
DO I=1,1
 IF %NA
  DISPLAY "missing condition runs the body"
 ELSE
  DISPLAY "not reached"
 COMPUTE M = 0
 WHILE %NA {
  COMPUTE M = M + 1
  IF M >= 3 ; BREAK
 }
 DISPLAY "missing WHILE condition looped" M
END DO
DO I=1,3
 IF I == 2 ; BRANCH SKIP
 DISPLAY "branch" I
 :SKIP
END DO
{
}
DISPLAY "done"
