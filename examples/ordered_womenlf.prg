* An ordered logit and probit: does a Canadian woman not work, work part
* time or full time, given her husband's income and whether there are
* children at home? (263 women in 1977, carData's Womenlf.) It reproduces
* these lines of R (MASS):
*   wlf <- read.csv("data/womenlf.csv")
*   lo <- polr(factor(work) ~ hincome + kids, wlf, Hess = TRUE)
*   summary(lo); logLik(lo)
*   polr(factor(work) ~ hincome + kids, wlf, method = "probit")
* work is partic coded 0 (not.work), 1 (parttime), 2 (fulltime). The model
* is P(work <= j) = F(Cut(j+1) - x'b), with polr's signs; the cut points
* play the constant's part, so the regressors have none.
* The standard errors come from the exact Hessian, as polr's mean to: its
* Hess = TRUE differentiates its gradient numerically (steps of 1e-3) and
* agrees to 6 digits; make_reference.R takes the exact one.
ALLOCATE 263
OPEN DATA data/womenlf.csv
DATA(FORMAT=CDF,ORG=OBS) / HINCOME WORK KIDS
DDV(TYPE=ORDERED,DIST=LOGIT,CVCRIT=1.0E-10) WORK
# HINCOME KIDS
DISPLAY "KEY logit_hincome" *.############### %BETA(1)
DISPLAY "KEY logit_kids" *.############### %BETA(2)
DISPLAY "KEY logit_cut1" *.############### %BETA(3)
DISPLAY "KEY logit_cut2" *.############### %BETA(4)
DISPLAY "KEY logit_se_kids" *.############### %STDERRS(2)
DISPLAY "KEY logit_logl" *.############### %LOGL
DISPLAY "KEY logit_lr" *.############### %CDSTAT
DDV(TYPE=ORDERED,DIST=PROBIT,CVCRIT=1.0E-10) WORK
# HINCOME KIDS
DISPLAY "KEY probit_kids" *.############### %BETA(2)
DISPLAY "KEY probit_se_kids" *.############### %STDERRS(2)
DISPLAY "KEY probit_cut2" *.############### %BETA(4)
DISPLAY "KEY probit_logl" *.############### %LOGL
