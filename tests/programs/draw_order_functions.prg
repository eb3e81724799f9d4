* Order statistics, integration, random draws and cross products.
DECLARE VECTOR F
COMPUTE F = %FRACTILES(||1.0,2.0,2.5,4.0,7.0||,||0.25,0.5,0.9||)
DISPLAY F
COMPUTE F = %WFRACTILES(||1.0,2.0,3.0,4.0||,||1.0,1.0,1.0,1.0||,||0.5||)
DISPLAY F
COMPUTE F = %RANKS(||2.0,2.0,1.0||)
DISPLAY F
COMPUTE F = %SORT(||3.0,%NA,1.0||)
DISPLAY F
COMPUTE F = %RANKS(||3.0,%NA,1.0||)
DISPLAY F
* A result may go straight into the array it is computed from.
COMPUTE F = ||3.0,1.0,2.0,0.5||
COMPUTE F = %SORT(F)
DISPLAY F
COMPUTE F = %FRACTILES(F,||0.0,1.0||)
DISPLAY F
DECLARE VECTOR[INTEGER] IX
COMPUTE IX = %INDEX(||3.0,1.0,2.0||)
DISPLAY IX
DECLARE RECT A
COMPUTE A = %SORTC(||3.0,1.0|1.0,2.0|2.0,3.0||,-2)
DISPLAY A
COMPUTE A = %SORTCL(||1.0,5.0|2.0,1.0|1.0,3.0||,||1,-2||)
DISPLAY A
COMPUTE A = %SORTC(||3.0,1.0|1.0,2.0||,4)
DISPLAY A
DISPLAY %BIN(2.5,||1.0,2.0,3.0||) %BIN(0.5,||1.0,2.0,3.0||) %BIN(%NA,||1.0||)
* f = x*x on 0..4: Simpson's rule is exact, the trapezoids overshoot.
DECLARE VECTOR X FX
DIM FX(5)
COMPUTE X = %SEQA(0.0,1.0,5)
EWISE FX(I) = X(I)*X(I)
DISPLAY *.########## %ISIMPSON(X,FX) 64.0/3 %ITRAPEZOID(X,FX)
DISPLAY %ISIMPSON(||0.0,1.0,2.0||,||1.0,1.0,1.0||)
* The residual sum of squares of b from the cross products.
DISPLAY %RSSCMOM(||4.0,2.0|2.0,3.0||,||0.5||)
DECLARE SYMMETRIC S
COMPUTE S = %SIGMACMOM(||4.0,2.0,1.0|2.0,3.0,0.5|1.0,0.5,2.0||,||0.5,0.25||)
DISPLAY S
* Draws repeat after the same seed; shapes follow the arguments.
SEED 11
COMPUTE U1 = %UNIFORM(0.0,1.0)
SEED 11
COMPUTE U2 = %UNIFORM(0.0,1.0)
DISPLAY U1==U2 U1>0.0 U1<1.0
COMPUTE A = %RANMAT(2,3)
DISPLAY %ROWS(A) %COLS(A)
COMPUTE F = %RANSPHERE(4)
DISPLAY *.########## %NORMSQR(F)
COMPUTE S = %RANWISHART(3,4.0)
DISPLAY %ROWS(S)
COMPUTE S = %RANWISHARTI(||2.0,0.0|1.0,1.0||,5.0)
DISPLAY %ROWS(S)
COMPUTE A = %RANMVKRON(||1.0,0.0|0.0,2.0||,||1.0||)
DISPLAY %ROWS(A) %COLS(A)
COMPUTE F = %RANMVNORMAL(||1.0,0.0|0.5,1.0|0.0,3.0||)
DISPLAY %ROWS(F)
DISPLAY %RANGAMMA(2.0)>0.0 %RANCHISQR(1.0)>0.0 %RANBETA(1.0,1.0)<1.0
DISPLAY %RANGRID(||0.0,1.0||,||1.0,1.0||)<1.0
* A scalar draw assigned to an array fills every element; the array keeps its shape.
DIM A(3,3)
COMPUTE A = %RAN(2.0)
DISPLAY %ROWS(A) %COLS(A) %VALID(A) A(1,1)<>A(3,3) A(2,1)<>A(1,2)
DIM S(2,2)
COMPUTE S = %UNIFORM(5.0,6.0)
DISPLAY %ROWS(S) %MINVALUE(S)>=5.0 %MAXVALUE(S)<6.0 S(2,1)==S(1,2)
DECLARE VECTOR TV(4)
COMPUTE TV = %RANT(5.0)
DISPLAY %ROWS(TV) %VALID(TV)
