* S = S + x grows S in place; it gives what the join and the assignment give
* (U is built by a join that is not a plain append, for comparison).
DECLARE STRING S U W
COMPUTE S = "ab  ", U = "ab  ", W = "xy"
COMPUTE S = S + "c"
COMPUTE U = U + "c" + ""
DISPLAY "trailing blanks:" S "|" U "|" (S==U)
COMPUTE S = S + 12
COMPUTE U = U + 12 + ""
COMPUTE S = S + S
COMPUTE U = U + U + ""
COMPUTE S = S + W
COMPUTE U = U + W + ""
COMPUTE S = S + ""
COMPUTE U = U + "" + ""
DISPLAY "typed:" S "|" (S==U) %STRLEN(S)
* In a loop, twice over: 2,000 appends of a constant, an integer and a
* variable, with a blank now and then.
DO J=1,2
  COMPUTE S = "", U = ""
  DO I=1,2000
    COMPUTE S = S + "0123456789"
    COMPUTE U = U + "0123456789" + ""
    COMPUTE S = S + I
    COMPUTE U = U + I + ""
    IF I == 1000
      COMPUTE S = S + " ", U = U + " " + ""
    COMPUTE S = S + W
    COMPUTE U = U + W + ""
  END DO
  DISPLAY "loop" J %STRLEN(S) (S==U) %LEFT(S,24)
END DO
* In a procedure, on its own STRING local and on the caller's variable.
PROCEDURE GROW
DECLARE STRING L
COMPUTE L = "p"
DO I=1,3
  COMPUTE L = L + I
  COMPUTE S = S + "q"
END DO
DISPLAY "procedure" L %RIGHT(S,3)
END
@GROW
@GROW
