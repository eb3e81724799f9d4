* Matrix algebra as programs write it: products straight into declared arrays,
* stores between forms, in-line arrays of each element type, the factorisations.
DECLARE RECTANGULAR A K
DECLARE SYMMETRIC S
COMPUTE A = ||4.0,2.0|2.0,3.0||
COMPUTE S = TR(A)*A
COMPUTE K = %KRONEKER(A,A)
DISPLAY ####.## %DET(A) %TRACE(A) %SUM(K) %DET(S)
DISPLAY S
* A RECTANGULAR value into a SYMMETRIC array keeps its lower triangle.
DECLARE SYMMETRIC B BI
COMPUTE B = ||2.0,-1.0,0.0|-1.0,2.0,-1.0|0.0,-1.0,2.0||
DISPLAY B
COMPUTE BI = INV(B)
DISPLAY ##.######## BI
DISPLAY ##.######## %DECOMP(B)
DECLARE VECTOR[RECTANGULAR] EG SV QR
COMPUTE EG = %EIGDECOMP(B)
DECLARE VECTOR EV
COMPUTE EV = EG(1)
DISPLAY ##.######## EV
DISPLAY ##.######## %SOLVE(B,||1.0|0.0|1.0||) %DET(B)
DISPLAY ##.######## %GINV(||1.0,2.0|2.0,4.0||)
COMPUTE SV = %SVDECOMP(A)
DISPLAY ##.######## SV(2)
COMPUTE QR = %QRDECOMP(A)
DISPLAY ##.######## QR(2)
* Powers: the identity, repeated products, inverses first for negative powers.
DECLARE RECTANGULAR P R
COMPUTE R = ||1.0,2.0|3.0,4.0||
COMPUTE P = R^0
DISPLAY P
COMPUTE P = R^2
DISPLAY P
COMPUTE P = R**-2
DISPLAY ##.#### P
COMPUTE S = ||2.0|1.0,3.0||
COMPUTE S = S^-1
DISPLAY ##.#### S
COMPUTE S = S^3
DISPLAY ##.#### S
* Mixed forms: a VECTOR plus a 1 x 3 row, a SYMMETRIC plus a RECTANGULAR.
DECLARE VECTOR V
COMPUTE V = ||1.0,2.0,3.0||
COMPUTE P = V + ||1.0,2.0,3.0||
DISPLAY %ROWS(P) %COLS(P) P
COMPUTE S = ||2.0|1.0,3.0||
COMPUTE P = S + R
DISPLAY P
COMPUTE S = ||1.0|2.0,3.0|4.0,5.0,6.0||
DISPLAY %VEC(S)
COMPUTE P = R ~ R
COMPUTE P = TR(P)
DISPLAY P
COMPUTE R = %CONST(2.5)
DISPLAY R
* In-line arrays keep the values of every element type.
DECLARE VECTOR[STRING] VS
COMPUTE VS = ||"a","b"||
DISPLAY VS(2)
DECLARE VECTOR[INTEGER] VI
COMPUTE VI = ||1,2||
DISPLAY VI(2)
DECLARE VECTOR[COMPLEX] VC
COMPUTE VC = ||%CMPLX(1.0,2.0),%CMPLX(3.0,4.0)||
DISPLAY VC(2)
DECLARE LABEL L1 L2
COMPUTE L1 = "x"
COMPUTE L2 = "y"
DECLARE VECTOR[LABEL] VL
COMPUTE VL = ||L1,L2||
DISPLAY VL(2)
DECLARE VECTOR VR
COMPUTE VR = ||1.5,2.5||
DISPLAY VR(2)
* Reductions with missing values.
DISPLAY %MAXINDEX(||3.0,%NA,7.0,7.0||) %MINVALUE(||%NA,%NA||) %AVG(||1.0,%NA,3.0||)
DISPLAY %CORR(||1.0,1.0,1.0||,||1.0,2.0,3.0||) %MAXINDEX(||%NA,%NA||)
COMPUTE S = ||1.0|1.0,1.0||
DISPLAY %DET(S) %LOGDETXX(S)
* Polynomials.
DISPLAY %POLYDIV(||1.0||,||1.0,-0.5||,3)
DISPLAY %POLYROOTS(||-6.0,11.0,-6.0,1.0||)
DECLARE VECTOR[COMPLEX] CR
COMPUTE CR = %POLYCXROOTS(||1.0,0.0,1.0||)
DISPLAY %IMAG(CR(1)) %IMAG(CR(2))
DISPLAY ###.############ %PSDINIT(||0.9||,||1.0||)
