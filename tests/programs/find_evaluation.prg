* MET=EVA evaluates at the current values and leaves them there.
NONLIN A B
COMPUTE A = 2.0, B = -0.5
FIND(MET=EVA) MIN (A-1)^2+(B+1)^2
END
DISPLAY A B %FUNCVAL %NREG
* A title of its own.
FIND(MET=EVA,TITLE="Distance to (1,-1)") MIN SQRT((A-1)^2+(B+1)^2)
END
