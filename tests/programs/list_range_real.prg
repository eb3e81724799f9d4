* Lists of reals have no ranges: TO there is an error, not the value -32766.
DOFOR [REAL] X = 1.5 TO 3
DISPLAY X
END DOFOR
