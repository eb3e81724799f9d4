* Heteroskedasticity in the wage equation: standard errors robust to it and
* a Breusch-Pagan test. It reproduces, in R (sandwich and lmtest):
*   m <- lm(log(wage) ~ education + experience + I(experience^2) + female, cps)
*   sqrt(diag(vcovHC(m, type = "HC0")))     # ROBUST's standard errors
*   sqrt(diag(vcovHC(m, type = "HC1")))     # the same times sqrt(n/(n-k))
*   bptest(m)                               # studentized: n R^2 of e^2 on X
* ROBUST gives White's HC0 form, with no small-sample factor; R's and
* Stata's usual HC1 is HC0 times n/(n-k), computed below from %XX.
ALLOCATE 534
OPEN DATA data/cps1985.csv
DATA(FORMAT=CDF,ORG=OBS) / WAGE EDUCATION EXPERIENCE FEMALE
SET LWAGE = LOG(WAGE)
SET EXPER2 = EXPERIENCE**2
LINREG(ROBUST) LWAGE / RESIDS
# CONSTANT EDUCATION EXPERIENCE EXPER2 FEMALE
DISPLAY "KEY hc0_educ" *.############### %STDERRS(2)
DISPLAY "KEY hc0_female" *.############### %STDERRS(5)
* After a robust fit %XX holds the sandwich itself (not scaled by %SEESQ).
DISPLAY "KEY hc1_educ" *.############### SQRT(%XX(2,2)*%NOBS/%NDF)
* Breusch-Pagan (Koenker's studentized form): n times the R-squared of the
* squared residuals on the regressors, chi-squared with 4 degrees of freedom.
SET E2 = RESIDS**2
LINREG(NOPRINT) E2
# CONSTANT EDUCATION EXPERIENCE EXPER2 FEMALE
CDF CHISQR %TRSQUARED 4
DISPLAY "KEY bp_stat" *.############### %CDSTAT
DISPLAY "KEY bp_p" *.############### %SIGNIF
