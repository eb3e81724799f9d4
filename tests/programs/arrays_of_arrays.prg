* Arrays whose elements are arrays take whole-array stores, element by element
* (COMPUTE and EWISE), and copies of them are deep.
DECLARE VECTOR[VECTOR] VV(2)
DECLARE INTEGER I J
COMPUTE VV(1) = ||1.0,2.0,3.0||
DISPLAY %ROWS(VV(1)) VV(1)
EWISE VV(I) = ||1.0*I,2.0*I||
DISPLAY %ROWS(VV(1)) VV(1) VV(2)
DECLARE RECTANGULAR[RECTANGULAR] RR(2,2)
EWISE RR(I,J) = %FILL(I,J,10.0*I+J)
DISPLAY %BLOCKGLUE(RR)
DECLARE VECTOR[VECTOR] V3
COMPUTE V3 = VV
EWISE V3(I) = ||9.0||
DISPLAY VV(1) V3(1)
DECLARE VECTOR[RECTANGULAR] VR
COMPUTE VR = %SVDECOMP(||3.0,0.0|0.0,4.0||)
DISPLAY VR(2)
* In-line arrays of arrays.
DECLARE VECTOR W
COMPUTE W = ||5.0,6.0||
COMPUTE VR = ||%IDENTITY(2),W||
DISPLAY VR(2)
DISPLAY %BLOCKDIAG(VR)
COMPUTE RR = ||VR(1),VR(2)|VR(2),VR(1)||
DISPLAY %ROWS(RR) %COLS(RR) RR(2,1)
COMPUTE V3 = ||W,W,W||
DISPLAY %ROWS(V3) V3(3)
* A value that is not an array cannot become an element array.
EWISE VV(I) = I
DISPLAY "not reached"
