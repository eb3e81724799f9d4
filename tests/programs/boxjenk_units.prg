* Box-Jenkins by Gauss-Newton gives the same fit whatever the data's units
* or level, and says when it has not converged.
* US consumption in its own units and times 1e4: the constant scales with
* the data, the AR coefficients and the fit's statistics do not.
CALENDAR(Q) 1950 1
ALLOCATE 2000:4
OPEN DATA usmacro.csv
DATA(FORMAT=CDF,ORG=OBS) 1950:1 2000:4 CONSUMPTION
CLOSE DATA
SET C4 = 1.0E4*CONSUMPTION
BOXJENK(DIFFS=1,AR=2,CONSTANT,NOPRINT) CONSUMPTION
COMPUTE B1 = %BETA, S1 = %STDERRS, R1 = %RSS, I1 = %ITERS
BOXJENK(DIFFS=1,AR=2,CONSTANT) C4
DISPLAY "CONVERGED" %CONVERGED "ITERATIONS" %ITERS I1
DISPLAY "RATIOS" *.###### %BETA(1)/(1.0E4*B1(1)) %BETA(2)/B1(2) %BETA(3)/B1(3) $
   %STDERRS(1)/(1.0E4*S1(1)) %STDERRS(2)/S1(2) %RSS/(1.0E8*R1)
* UK gas consumption moved up by 1e8 (about 4e5 times its spread): the AR
* coefficient and the sum of squares are those of the series itself, not
* AR 1 with a sum of squares 26% above the minimum.
CALENDAR(Q) 1960 1
ALLOCATE 1986:4
OPEN DATA ukgas.csv
DATA(FORMAT=CDF,ORG=OBS) 1960:1 1986:4 GAS
CLOSE DATA
SET G8 = GAS + 1.0E8
BOXJENK(AR=1,CONSTANT,NOPRINT) GAS
COMPUTE B1 = %BETA, S1 = %STDERRS, R1 = %RSS
BOXJENK(AR=1,CONSTANT) G8
DISPLAY "CONVERGED" %CONVERGED
DISPLAY "DIFFERENCES" *.###### %BETA(1)-1.0E8-B1(1) %BETA(2)-B1(2) $
   %STDERRS(1)/S1(1) %STDERRS(2)/S1(2) %RSS/R1
BOXJENK(AR=1,MA=1,CONSTANT,NOPRINT) GAS
COMPUTE B1 = %BETA, R1 = %RSS
BOXJENK(AR=1,MA=1,CONSTANT,NOPRINT) G8
DISPLAY "ARMA(1,1)" %CONVERGED *.#### %BETA(1)-1.0E8-B1(1) *.###### %BETA(2)-B1(2) %BETA(3)-B1(3) %RSS/R1
