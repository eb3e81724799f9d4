* A Monte Carlo of two tests' behaviour under the null: 4000 draws of a
* dependent variable of independent standard normal errors, each regressed
* on a constant and the level of Lake Huron (annual 1875 to 1972, R's
* LakeHuron), whose true coefficients are 0. It counts how often the t test
* of the slope rejects at 5% (its size), and averages the Durbin-Watson
* statistic. R cannot make the same draws, so the reference figures are the
* exact ones that the draws estimate:
*   x <- read.csv("data/lakehuron.csv")$level
*   X <- cbind(1, x); n <- nrow(X); k <- ncol(X)
*   0.05                                   # the t test's exact size
*   M <- diag(n) - X %*% solve(crossprod(X), t(X))
*   A <- crossprod(diff(diag(n)))          # e'Ae = sum(diff(e)^2)
*   sum(diag(M %*% A)) / (n - k)           # E(DW): exact under normal errors
*   qt(0.975, n - k)                       # the critical value
* and the test allows three Monte Carlo standard errors: sqrt(0.05 0.95 /
* 4000) = 0.0034 for the size, sd(DW)/sqrt(4000) (about 0.003) for the mean.
ALLOCATE 98
OPEN DATA data/lakehuron.csv
DATA(FORMAT=CDF,ORG=OBS) / LEVEL
* SEED makes the run repeat itself.
SEED 20240607
COMPUTE [INTEGER] NDRAWS = 4000
COMPUTE [INTEGER] REJECT = 0
COMPUTE DWSUM = 0.0
* The two-tailed 5% critical value with 98 - 2 = 96 degrees of freedom.
COMPUTE TCRIT = %INVTTEST(0.05,96.0)
DO I = 1, NDRAWS
   SET Y = %RAN(1.0)
   LINREG(NOPRINT) Y
   # CONSTANT LEVEL
   IF ABS(%TSTATS(2)) > TCRIT
      COMPUTE REJECT = REJECT + 1
   COMPUTE DWSUM = DWSUM + %DURBIN
END DO
* The last draw's regression, to show what each draw is.
LINREG Y
# CONSTANT LEVEL
COMPUTE SIZE = REJECT/(1.0*NDRAWS)
DISPLAY "Rejections at 5%:" REJECT "of" NDRAWS "=" ##.#### SIZE
DISPLAY "KEY t_size" *.############### SIZE
DISPLAY "KEY dw_mean" *.############### DWSUM/NDRAWS
DISPLAY "KEY t_crit" *.############### TCRIT
