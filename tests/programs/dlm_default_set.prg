* DLM without PARMSET estimates the set that a plain NONLIN fills, as the
* other estimators over a parameter set do: the local level of Nile gives
* dlm_nile's figures (statsmodels, make_dlm_reference.py).
ALLOCATE 120
OPEN DATA nile.csv
DATA(FORMAT=CDF,ORG=OBS) 1 100 NILE
NONLIN LSV LSW
COMPUTE LSV=9.0, LSW=7.0
DLM(A=1.0,C=1.0,Y=NILE,SV=EXP(LSV),SW=EXP(LSW),EXA,MET=BFG) 1 100
DISPLAY ABS(LSV/9.622351528578164-1)<=1.0E-5 ABS(LSW/7.2924571159484035-1)<=1.0E-5 $
  ABS(%LOGL/(-632.5456251030439)-1)<=1.0E-9 %NOBS %NREG
* Over a range that starts past the first entry, twice: the default set and
* a named set holding the same variables give the same fit.
NONLIN(PARMSET=NP) LSV LSW
COMPUTE LSV=9.0, LSW=7.0
DLM(A=1.0,C=1.0,Y=NILE,SV=EXP(LSV),SW=EXP(LSW),EXA,MET=BFG,PAR=NP,NOPRINT) 21 100
COMPUTE NAMED = %LOGL, V1 = LSV, W1 = LSW
COMPUTE LSV=9.0, LSW=7.0
DLM(A=1.0,C=1.0,Y=NILE,SV=EXP(LSV),SW=EXP(LSW),EXA,MET=BFG,NOPRINT) 21 100
DISPLAY %LOGL==NAMED LSV==V1 LSW==W1 %NOBS %NREG
* A range that runs past the data: the entries without an observation are
* predicted, not counted; a gap inside the range is one missing entry.
SET NILE 95 95 = %NA
DLM(A=1.0,C=1.0,Y=NILE,SV=EXP(LSV),SW=EXP(LSW),EXA) 91 120
DISPLAY %NOBS
* No entry of the range has an observation: the range error of every
* estimator.
DLM(A=1.0,C=1.0,Y=NILE,SV=EXP(LSV),SW=EXP(LSW),EXA,MET=BFG) 101 120
