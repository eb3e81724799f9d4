* A negative binomial regression written as its log likelihood: days absent
* from school of 146 Australian children (MASS's quine) on ethnic
* background, sex, age group and learner status, with MAXIMIZE. It
* reproduces these lines of R (MASS):
*   quine <- read.csv("data/quine.csv")
*   nb <- glm.nb(Days ~ Eth + Sex + Age + Lrn, quine)
*   summary(nb); nb$theta; logLik(nb)
* The variance is mu + mu^2/theta (glm.nb's theta, the shape). The factors
* are text in the file; their 0/1 columns (ethn ... lrnsl) are the dummies
* R makes, each level against the first.
* MAXIMIZE's standard errors are the inverse of the Hessian of the log
* likelihood at the estimates, taken by differences, for the coefficients
* and theta jointly. glm.nb's are the IRLS ones for the coefficients with
* theta held fixed, and a separate one for theta: they differ in the
* second or third digit. make_reference.R computes the joint Hessian from
* the analytic scores at glm.nb's estimates.
ALLOCATE 146
OPEN DATA data/quine.csv
DATA(FORMAT=CDF,ORG=OBS) / DAYS ETHN SEXM AGE1 AGE2 AGE3 LRNSL
NONLIN B0 B1 B2 B3 B4 B5 B6 THETA
FRML MU = EXP(B0+B1*ETHN+B2*SEXM+B3*AGE1+B4*AGE2+B5*AGE3+B6*LRNSL)
FRML LOGF = %LNGAMMA(DAYS+THETA)-%LNGAMMA(THETA)-%LNGAMMA(DAYS+1)+$
   THETA*LOG(THETA/(THETA+MU(T)))+DAYS*LOG(MU(T)/(THETA+MU(T)))
* Start from the log of the mean days and a Poisson-like theta.
STATISTICS(NOPRINT) DAYS
COMPUTE B0 = LOG(%MEAN), B1 = B2 = B3 = B4 = B5 = B6 = 0.0, THETA = 1.0
MAXIMIZE(METHOD=BFGS,CVCRIT=1.0E-8) LOGF
DISPLAY "KEY b_ethn" *.############### %BETA(2)
DISPLAY "KEY se_ethn" *.############### %STDERRS(2)
DISPLAY "KEY b_lrnsl" *.############### %BETA(7)
DISPLAY "KEY se_lrnsl" *.############### %STDERRS(7)
DISPLAY "KEY theta" *.############### THETA
DISPLAY "KEY se_theta" *.############### %STDERRS(8)
DISPLAY "KEY logl" *.############### %LOGL
