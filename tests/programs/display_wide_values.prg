* Free-width pictures of values whose digits a line cannot hold: they are
* written in exponent form, never cut to other digits; values that fit keep
* their fixed form, on a line of their own when they must.
COMPUTE X = 1.0E300
DISPLAY "big" *.## X -X*10 %COSH(710.0)
DISPLAY "fits" *.## 1.0E200
DISPLAY *.## -1.0E250
DISPLAY *.# %NA 0.0 -1.0E252 1.0E-300
DISPLAY "complex" *.### %CMPLX(1.0E300,-2.0) %CMPLX(1.5,2.0)
DISPLAY "fixed width" ######.## 1.0E300 12.5
* The same compiled, in a loop.
DO I=298,302,2
 COMPUTE Y = 10.0**I
 DISPLAY I *.## Y
END DO
