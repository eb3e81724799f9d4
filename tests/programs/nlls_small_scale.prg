* Coefficients far below 1 converge relative to their own size. Misra1a
* with its response in units of 1e10 and its time in units of 1e-5: B1 is
* about 2.4e-8 and B2 about 5.5e-9, and the fit started at 5e-8 and 1e-9
* must reach the same minimum as in the data's own units, not stop after
* the first step because every change is below 0.00001 in absolute terms.
ALLOCATE 14
OPEN DATA Misra1a.dat
DATA(FORMAT=FREE,ORG=OBS,SKIPS=60) 1 14 Y X
SET YS = 1.0E-10*Y
SET XS = 1.0E5*X
NONLIN B1 B2
FRML FS YS = B1*(1-EXP(-B2*XS))
COMPUTE B1 = 500.0E-10, B2 = 1.0E-9
NLLS(FRM=FS) YS
DISPLAY "CONVERGED" %CONVERGED "RATIOS" *.###### B1/2.3894212918E-08 B2/5.5015643181E-09 $
   %STDERRS(1)/2.7070075241E-10 %STDERRS(2)/7.2668688436E-11
* The same fit in the data's own units for comparison.
FRML F Y = B1*(1-EXP(-B2*X))
COMPUTE B1 = 500.0, B2 = 0.0001
NLLS(FRM=F,NOPRINT) Y
DISPLAY "CONVERGED" %CONVERGED "RATIOS" *.###### B1/2.3894212918E+02 B2/5.5015643181E-04
