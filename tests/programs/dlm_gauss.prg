* DLM(METHOD=GAUSS): Gauss-Newton on the filter's prediction errors reaches
* the maximum likelihood; its covariance is the inverse information of the
* prediction errors. References from make_dlm_gauss_reference.py
* (statsmodels 0.13.5's filter for Nile, the ARMA's own filter for lh).
ALLOCATE 100
OPEN DATA nile.csv
DATA(FORMAT=CDF,ORG=OBS) / NILE
OPEN DATA nile_gauss.csv
DATA(FORMAT=CDF,ORG=OBS) 1 2 EST SE VALUE
NONLIN(PARMSET=NP) LSV LSW
COMPUTE LSV = 9.0, LSW = 7.0
DLM(A=1.0,C=1.0,Y=NILE,SV=EXP(LSV),SW=EXP(LSW),EXA,PAR=NP,MET=GAUSS,CVC=1.0E-8) 1 100
DISPLAY "Nile" ABS(LSV/EST(1)-1)<=1.0E-7 ABS(LSW/EST(2)-1)<=1.0E-7 ABS(%STDERRS(1)/SE(1)-1)<=1.0E-4 $
  ABS(%STDERRS(2)/SE(2)-1)<=1.0E-4 ABS(%LOGL-VALUE(1))<=1.0E-8 %CONVERGED
* A simplex iteration first, then Gauss-Newton from there.
COMPUTE LSV = 9.0, LSW = 7.0
DLM(A=1.0,C=1.0,Y=NILE,SV=EXP(LSV),SW=EXP(LSW),EXA,PAR=NP,MET=GAUSS,PMETHOD=SIMPLEX,PITERS,NOPRINT) 1 100
DISPLAY "after the simplex" ABS(LSV/EST(1)-1)<=1.0E-4 ABS(LSW/EST(2)-1)<=1.0E-4
*
* lh less 2.4 as an ARMA(1,1) with the variance concentrated out; its
* likelihood is flat to 1e-12 within 1e-6 of the maximum.
ALLOCATE 48
OPEN DATA lh.csv
DATA(FORMAT=CDF,ORG=OBS) / LH
OPEN DATA lh_gauss.csv
DATA(FORMAT=CDF,ORG=OBS) 1 2 EST SE VALUE
NONLIN(PARMSET=AP) PHI THETA
COMPUTE PHI = 0.3, THETA = 0.1
DLM(A=||PHI,1.0|0.0,0.0||,F=||1.0|THETA||,SW=1.0,C=||1.0|0.0||,Y=LH-2.4,PRE=ERG,VAR=CON,PAR=AP,MET=GAUSS,CVC=1.0E-8) 1 48
DISPLAY "ARMA" ABS(PHI/EST(1)-1)<=1.0E-5 ABS(THETA/EST(2)-1)<=1.0E-5 ABS(%STDERRS(1)/SE(1)-1)<=1.0E-4 $
  ABS(%STDERRS(2)/SE(2)-1)<=1.0E-4 ABS(%LOGL-VALUE(1))<=1.0E-9
*
* Only a filter's likelihood with the variance known or concentrated out.
DLM(A=||PHI,1.0|0.0,0.0||,F=||1.0|THETA||,SW=1.0,C=||1.0|0.0||,Y=LH-2.4,PRE=ERG,VAR=CHI,PDF=2.0,PSC=1.0,PAR=AP,MET=GAUSS) 1 48
