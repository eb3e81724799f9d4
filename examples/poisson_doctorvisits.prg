* A count model: the number of doctor visits in the past two weeks of 5190
* Australians in 1977-78 (AER's DoctorVisits), by Poisson regression, as in
* Kleiber and Zeileis, Applied Econometrics with R. It reproduces these
* lines of R:
*   dv <- read.csv("data/doctorvisits.csv")
*   m <- glm(visits ~ female + age + I(age^2) + income + illness + reduced + health +
*            privatem + freepoorm + freerepatm + nchronicm + lchronicm, poisson, dv)
*   summary(m); logLik(m)
*   anova(glm(visits ~ 1, poisson, dv), m)    # the LR test of all but the constant
*   sum(residuals(m, "pearson")^2) / (nobs(m) - 13 + 1)
* The standard errors come from the Hessian at the estimates (the Poisson's
* observed and expected information are the same); glm's vcov() uses the
* weights of its last iteration but one and differs in the seventh digit,
* so the reference is the information at glm's estimates. The
* "Standardized Variance" is the Pearson statistic over n-k+1: above 1, the
* counts are overdispersed (glm's quasipoisson divides by n-k instead).
* The factors of the file are text; their 0/1 columns end in m.
ALLOCATE 5190
OPEN DATA data/doctorvisits.csv
DATA(FORMAT=CDF,ORG=OBS) / VISITS AGE INCOME ILLNESS REDUCED HEALTH FEMALE $
   PRIVATEM FREEPOORM FREEREPATM NCHRONICM LCHRONICM
SET AGE2 = AGE**2
DDV(TYPE=COUNT,CVCRIT=1.0E-10) VISITS
# CONSTANT FEMALE AGE AGE2 INCOME ILLNESS REDUCED HEALTH PRIVATEM FREEPOORM $
   FREEREPATM NCHRONICM LCHRONICM
DISPLAY "KEY b_illness" *.############### %BETA(6)
DISPLAY "KEY se_illness" *.############### %STDERRS(6)
DISPLAY "KEY b_freepoor" *.############### %BETA(10)
DISPLAY "KEY se_freepoor" *.############### %STDERRS(10)
DISPLAY "KEY logl" *.############### %LOGL
DISPLAY "KEY lr" *.############### %CDSTAT
DISPLAY "KEY std_variance" *.############### %SEESQ
DISPLAY "KEY nobs" %NOBS
