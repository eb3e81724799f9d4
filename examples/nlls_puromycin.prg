* Nonlinear least squares: the Michaelis-Menten model of an enzyme's
* reaction velocity against the substrate concentration, for cells treated
* with puromycin (R's Puromycin), and then for treated and untreated cells
* together with a maximum velocity that differs between them. It reproduces
* these lines of R:
*   pur <- read.csv("data/puromycin.csv")
*   m1 <- nls(rate ~ Vm * conc / (K + conc), pur, subset = treated == 1,
*             start = c(Vm = 200, K = 0.05))
*   summary(m1)
*   m2 <- nls(rate ~ (Vm + delV * treated) * conc / (K + conc), pur,
*             start = c(Vm = 160, delV = 40, K = 0.05))
*   summary(m2)
* NONLIN names the free parameters, FRML the fitted value; COMPUTE gives the
* start values. The standard errors are s^2 (J'J)^-1 at the estimates, as
* nls's, with J the derivatives of the fitted values. nls stops at its
* default criterion a few millionths short of the minimum: the reference
* figures are its fit taken to the minimum (make_reference.R).
ALLOCATE 23
OPEN DATA data/puromycin.csv
DATA(FORMAT=CDF,ORG=OBS) / CONC RATE TREATED
NONLIN VM K
FRML MM RATE = VM*CONC/(K+CONC)
COMPUTE VM = 200.0, K = 0.05
NLLS(FRML=MM,SMPL=TREATED==1,CVCRIT=1.0E-10) RATE
DISPLAY "KEY vm" *.############### %BETA(1)
DISPLAY "KEY k" *.############### %BETA(2)
DISPLAY "KEY se_vm" *.############### %STDERRS(1)
DISPLAY "KEY se_k" *.############### %STDERRS(2)
DISPLAY "KEY sigma" *.############### SQRT(%SEESQ)
DISPLAY "KEY nobs" %NOBS
* Both states: the treated cells' maximum velocity is VM+DELV.
NONLIN VM DELV K
FRML MM2 RATE = (VM+DELV*TREATED)*CONC/(K+CONC)
COMPUTE VM = 160.0, DELV = 40.0, K = 0.05
* The derivatives are forward differences with an absolute step of 1.0E-6,
* which bounds how closely the estimates can settle: here a criterion of
* 1.0E-10 ends in "SUBITERATIONS LIMIT EXCEEDED" at figures that agree with
* these to nine digits; 1.0E-8 is reached cleanly.
NLLS(FRML=MM2,CVCRIT=1.0E-8) RATE
DISPLAY "KEY delv" *.############### %BETA(2)
DISPLAY "KEY se_delv" *.############### %STDERRS(2)
DISPLAY "KEY k_both" *.############### %BETA(3)
DISPLAY "KEY rss_both" *.############### %RSS
