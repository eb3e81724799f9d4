* END(RESET) inside running code leaves the procedures, functions and loops first
COMPUTE X = 1
PROCEDURE INNER
DOFOR [STRING] S = "a" "b" "c"
  DISPLAY "inner" S
  IF S == "b"
    END(RESET)
END DOFOR
DISPLAY "not reached"
END
PROCEDURE OUTER
DO I=1,3
  @INNER
  DISPLAY "not reached either"
END DO
END
@OUTER
DISPLAY %DEFINED(X) "after the reset"
FUNCTION G
END(RESET)
COMPUTE G = 1
END
COMPUTE X = 2
DISPLAY "g" G()
DISPLAY %DEFINED(X) "after the second reset"
