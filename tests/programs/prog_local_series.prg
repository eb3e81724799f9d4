* A procedure's LOCAL SERIES is registered with the series table while the
* procedure runs, so it has a series number; the number is given back at END.
SET X 1 4 = T
PROCEDURE SCALE K
LOCAL SERIES S
SET S 1 4 = X*K
COMPUTE [INTEGER] N = S
DISPLAY "number" N "values" S(1) S(4)
END
@SCALE 2
@SCALE 3
* Each activation of a recursive procedure has its own series.
PROCEDURE NEST D
LOCAL SERIES R
LOCAL INTEGER N
SET R 1 2 = D
COMPUTE N = R
IF D > 0 {
 @NEST D-1
}
DISPLAY "depth" D "number" N "value" R(2)
END
@NEST 2
* A user function's local series too.
FUNCTION SUMS K
LOCAL SERIES S
SET S 1 3 = T*K
COMPUTE SUMS = S(1)+S(2)+S(3)
END
DISPLAY SUMS(1) SUMS(2)
* The slots are free again for series made at top level.
SET Y 1 2 = 7
COMPUTE [INTEGER] N = Y
DISPLAY "Y number" N
