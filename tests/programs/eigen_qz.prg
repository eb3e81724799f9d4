* Eigen decompositions and the generalised Schur form (references from numpy
* and scipy: make_spectral_reference.py).
DECLARE SYMMETRIC S B D
DECLARE RECTANGULAR M R A BB
COMPUTE S = ||4|1,3|0.5,0.25,2||
* numpy's eigh, in decreasing order; S V = V diag(EV); the shares of each
* variable's variance by component.
EIGEN(EXP=SH) S EV V
DISPLAY *.############## EV
DISPLAY *.############### SH
DISPLAY %NORMSQR(S*V-V*%DIAG(EV))<1.0E-24 %NORMSQR(TR(V)*V-%IDENTITY(3))<1.0E-24
* The eigenvalues alone, without the vectors: the same numbers.
EIGEN S EW
DISPLAY %NORMSQR(EW-EV)==0.0
* The generalised problem S v = l B v (scipy's eigh(S, B)): V'BV = I.
COMPUTE B = ||2|0.5,1|0,0,1||
EIGEN(GEN=B) S EG VG
DISPLAY *.############## EG
DISPLAY %NORMSQR(TR(VG)*B*VG-%IDENTITY(3))<1.0E-24 %NORMSQR(S*VG-B*VG*%DIAG(EG))<1.0E-24
* Scaled eigenvectors: each times minus the root of its eigenvalue.
COMPUTE D = ||4|0,1||
EIGEN(SCA) D ED VD
DISPLAY VD
EIGEN(DMATRIX=IDENTITY) D ED VD
DISPLAY VD
* A general matrix: a real eigenvalue and a complex pair, by modulus.
COMPUTE M = ||0.5,-0.8,0.1|0.7,0.4,0.2|0.1,0.0,0.9||
EIGEN(CVALUES=CM,CVECTORS=CV) M EM VM
DISPLAY *.############### CM
* M v = l v for each eigenvector (column of CV).
COMPUTE WORST = 0.0
DO K=1,3
 DO I=1,3
  COMPUTE [COMPLEX] ACC = CV(I,K)*CM(K)
  DO J=1,3
   COMPUTE ACC = ACC - M(I,J)*CV(J,K)
  END DO
  COMPUTE WORST = %MAX(WORST,%CABS(ACC))
 END DO
END DO
DISPLAY WORST<1.0E-14
DISPLAY *.############### EM
* A rotation: +i first when sorted by imaginary part.
COMPUTE R = ||0.0,-1.0|1.0,0.0||
EIGEN(SORT=IMAGINARY,CVALUES=CR) R
DISPLAY CR
* By real part the real eigenvalue leads.
EIGEN(SORT=REAL,CVALUES=CR) M
DISPLAY *.###### CR(1)
* EXPLAIN with a general matrix is a warning, and the eigenvalues are set.
EIGEN(EXPLAIN=XM) M EX
DISPLAY *.###### EX
* QZ: A = Q S Z', B = Q T Z', Q and Z orthogonal; scipy's eigvals(A, B),
* the infinite one missing.
COMPUTE A = ||0.9,0.2,0.0|0.1,1.5,0.3|0.0,0.4,0.6||
COMPUTE BB = ||1.0,0.5,0.0|0.0,1.0,0.2|0.0,0.0,0.0||
QZ(Q=QM,Z=ZM,LAMBDA=SM,OMEGA=TM,CVALUES=C,EVALUES=ER) A BB
DISPLAY *.############### C
DISPLAY %NORMSQR(QM*SM*TR(ZM)-A)<1.0E-24 %NORMSQR(QM*TM*TR(ZM)-BB)<1.0E-24
DISPLAY %NORMSQR(TR(QM)*QM-%IDENTITY(3))<1.0E-24 %NORMSQR(TR(ZM)*ZM-%IDENTITY(3))<1.0E-24
DISPLAY TM(3,3)==0.0 SM(2,1)==0.0 SM(3,2)==0.0 TM(2,1)==0.0
* Moduli below 1 first (scipy's ordqz with sort='iuc'), then those above:
* the infinite eigenvalue is never below the cut-off.
QZ(Q=QM,Z=ZM,LAMBDA=SM,OMEGA=TM,CVALUES=C,EVALUES=ER,BLOCK=BELOW,SIZE=NS) A BB
DISPLAY *.############### NS ER(1)
DISPLAY %NORMSQR(QM*SM*TR(ZM)-A)<1.0E-24 %NORMSQR(QM*TM*TR(ZM)-BB)<1.0E-24
QZ(BLOCK=ABOVE,SIZE=NS,EVALUES=ER) A BB
DISPLAY NS ER
QZ(BLOCK=BELOW,CUTOFF=1.2,SIZE=NS) A BB
DISPLAY NS
QZ(BLOCK=REAL,SIZE=NS) A BB
DISPLAY NS
