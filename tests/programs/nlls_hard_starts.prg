* NIST StRD sets from their first, far starts with NLLS's defaults: a fit
* either reaches the certified values or says that it did not.
* MGH10 by Gauss-Newton: the first step lands where exp(B2/(X+B3))
* underflows at every entry, so no coefficient has any effect on the fit.
* No convergence is claimed there, and no standard error of 0 is printed.
ALLOCATE 16
OPEN DATA MGH10.dat
DATA(FORMAT=FREE,ORG=OBS,SKIPS=60) 1 16 Y X
NONLIN B1 B2 B3
FRML F Y = B1*EXP(B2/(X+B3))
COMPUTE B1 = 2.0, B2 = 400000.0, B3 = 25000.0
NLLS(FRM=F) Y 1 16
DISPLAY "CONVERGED" %CONVERGED "STDERRS" %STDERRS
* BoxBOD with Marquardt steps reaches the certified minimum (B2 no longer
* runs off to 114.7, where it has no effect on any entry).
OPEN DATA BoxBOD.dat
DATA(FORMAT=FREE,ORG=OBS,SKIPS=60) 1 6 Y X
NONLIN B1 B2
FRML G Y = B1*(1-EXP(-B2*X))
COMPUTE B1 = 1.0, B2 = 1.0
NLPAR(MARQUARDT)
NLLS(FRM=G) Y 1 6
* The log relative errors of B1, B2 and the sum of squares: 5 or more at
* the default criterion, 0.00001 on the relative change.
DISPLAY "LRE AT LEAST 5" %CONVERGED -LOG(ABS(%BETA(1)/2.1380940889E+02-1))/LOG(10)>=5 $
   -LOG(ABS(%BETA(2)/5.4723748542E-01-1))/LOG(10)>=5 -LOG(ABS(%RSS/1.1680088766E+03-1))/LOG(10)>=5
* MGH17: neither kind of step finds the minimum from start 1 within the
* default 100 iterations, and both say so.
OPEN DATA MGH17.dat
DATA(FORMAT=FREE,ORG=OBS,SKIPS=60) 1 33 Y X
NONLIN B1 B2 B3 B4 B5
FRML H Y = B1+B2*EXP(-X*B4)+B3*EXP(-X*B5)
COMPUTE B1 = 50.0, B2 = 150.0, B3 = -100.0, B4 = 1.0, B5 = 2.0
NLLS(FRM=H,NOPRINT) Y 1 33
DISPLAY "MARQUARDT CONVERGED" %CONVERGED
NLPAR(NOMARQUARDT)
COMPUTE B1 = 50.0, B2 = 150.0, B3 = -100.0, B4 = 1.0, B5 = 2.0
NLLS(FRM=H,NOPRINT) Y 1 33
DISPLAY "GAUSS-NEWTON CONVERGED" %CONVERGED
