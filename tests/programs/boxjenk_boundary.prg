* Moving-average factors that end on the unit circle. The likelihood folds
* there (a root r and 1/r fit alike), so the estimates are held on the
* circle: the fit converges, warns once, naming the factors on it, and
* gives their coefficients no standard errors; the run goes on. Reference
* values are R 4.2.2's arima on R's ldeaths, in
* boxjenk_boundary.files/reference.csv (make_boxjenk_boundary_reference.R).
* The likelihood maximised here is that of R's (0,0,1)(0,0,1) model of the
* differenced series; R's model of the levels ("levels") differs by 2e-5.
CALENDAR(M) 1974 1
ALLOCATE 1979:12
OPEN DATA ldeaths.csv
DATA(FORMAT=CDF,ORG=OBS) / LD
BOXJENK(DIFFS=1,SDIFFS=1,MA=1,SMA=1,MAXL) LD
DISPLAY "LD" %CONVERGED %NOBS ABS(%BETA(1)+1)<=1.0E-4 ABS(%BETA(2)+1)<=1.0E-4 %STDERRS $
  ABS(%LOGL-(-418.16690390337271))<=1.0E-8 ABS(%LOGL-(-418.16688533109891))<=0.01
SET LLD = LOG(LD)
BOXJENK(DIFFS=1,SDIFFS=1,MA=1,SMA=1,MAXL,NOPRINT) LLD
DISPLAY "log LD" %CONVERGED ABS(%BETA(1)+1)<=1.0E-4 ABS(%BETA(2)+1)<=1.0E-4 %STDERRS $
  ABS(%LOGL-43.994242264152305)<=1.0E-8 ABS(%LOGL-43.994217285977939)<=0.01
* BFGS reaches the same edge.
BOXJENK(DIFFS=1,SDIFFS=1,MA=1,SMA=1,MAXL,MET=BFG,NOPRINT) LD
DISPLAY "BFGS" %CONVERGED ABS(%BETA(1)+1)<=1.0E-4 ABS(%BETA(2)+1)<=1.0E-4 $
  ABS(%LOGL-(-418.16690390337271))<=1.0E-8
* A coefficient beside a held factor moves on to its optimum; its standard
* error is the one with the factor fixed (R: fixed=c(NA,-1)), in the small-
* sample form: times sqrt(59/57) under BFGS's Hessian.
BOXJENK(DIFFS=1,SDIFFS=1,AR=1,MA=1,MAXL,NOPRINT) LD
DISPLAY "ARMA" %CONVERGED ABS(%BETA(1)/0.086462384929253289-1)<=1.0E-4 %BETA(2) $
  ABS(%LOGL-(-433.13567328673406))<=1.0E-8
BOXJENK(DIFFS=1,SDIFFS=1,AR=1,MA=1,MAXL,MET=BFG,NOPRINT) LD
DISPLAY "ARMA BFGS" %CONVERGED ABS(%STDERRS(1)/(0.1325280354517912*SQRT(59.0/57))-1)<=1.0E-4 %STDERRS(2)
* Inside the region the standard errors under the likelihood are R's, times
* sqrt(60/58).
BOXJENK(SDIFFS=1,MA=2,MAXL,MET=BFG,NOPRINT) LD
DISPLAY "MA(2)" ABS(%BETA(1)/0.13054485933130278-1)<=1.0E-5 ABS(%BETA(2)/(-0.29927683475773859)-1)<=1.0E-5 $
  ABS(%STDERRS(1)/(0.12583984228281669*SQRT(60.0/58))-1)<=2.0E-4 $
  ABS(%STDERRS(2)/(0.12219208094192927*SQRT(60.0/58))-1)<=2.0E-4 ABS(%LOGL-(-435.62190707001633))<=1.0E-8
* A factor of two coefficients with one root on the circle (1 + c1 + c2 = 0).
BOXJENK(DIFFS=1,SDIFFS=1,MA=2,MAXL,MET=BFG,NOPRINT) LD
DISPLAY "MA(2) edge" ABS(%BETA(1)+%BETA(2)+1)<=1.0E-8 ABS(%BETA(1)/(-0.78031191404051792)-1)<=1.0E-4 $
  ABS(%LOGL-(-432.79938175706593))<=1.0E-8 %STDERRS
* Least squares has no such edge.
BOXJENK(DIFFS=1,SDIFFS=1,MA=1,SMA=1,NOPRINT) LD
DISPLAY "CSS" %CONVERGED %STDERRS(1)>0 %STDERRS(2)>0
* A likelihood that cannot be computed anywhere near the start (an AR
* coefficient of 1.5) still ends the run.
BOXJENK(AR=1,MAXL,INI=||1.5||,NOPRINT) LD
DISPLAY "not reached"
