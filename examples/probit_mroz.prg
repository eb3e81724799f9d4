* Labour force participation of 753 married women (Mroz 1987, carData's Mroz):
* logit and probit by maximum likelihood, with marginal effects at the means.
* It reproduces these lines of R:
*   mroz <- read.csv("data/mroz.csv")
*   f <- inlf ~ k5 + k618 + age + wcoll + hcoll + lwg + inc
*   lg <- glm(f, binomial, mroz); summary(lg); logLik(lg)
*   pr <- glm(f, binomial(link = "probit"), mroz); logLik(pr)
*   xb <- sum(colMeans(model.matrix(f, mroz)) * coef(pr)); dnorm(xb) * coef(pr)
* The logit's standard errors are glm's. The probit's come from the observed
* Hessian (Newton-Raphson), glm's from the expected one (Fisher scoring):
* the coefficients agree, the standard errors differ in the third digit. The
* reference values for the probit's standard errors are the observed-Hessian
* ones, which make_reference.R computes from glm's fit.
* In the file lfp, wc and hc are factors ("yes"/"no"); inlf, wcoll and hcoll
* are their 0/1 columns, made in R with as.integer(lfp == "yes").
ALLOCATE 753
OPEN DATA data/mroz.csv
DATA(FORMAT=CDF,ORG=OBS) / INLF K5 K618 AGE WCOLL HCOLL LWG INC
* CVCRIT tighter than the default 1e-5 takes the fits to R's to 9 digits.
LGT(CVCRIT=1.0E-10) INLF
# CONSTANT K5 K618 AGE WCOLL HCOLL LWG INC
DISPLAY "KEY logit_k5" *.############### %BETA(2)
DISPLAY "KEY logit_se_k5" *.############### %STDERRS(2)
DISPLAY "KEY logit_logl" *.############### %LOGL
PRB(CVCRIT=1.0E-10) INLF
# CONSTANT K5 K618 AGE WCOLL HCOLL LWG INC
DISPLAY "KEY probit_k5" *.############### %BETA(2)
DISPLAY "KEY probit_se_k5" *.############### %STDERRS(2)
DISPLAY "KEY probit_logl" *.############### %LOGL
* The marginal effect of a child under six at the means of the regressors:
* phi(x'b) times the coefficient, the means from STATISTICS.
COMPUTE XB = %BETA(1), I = 1
DOFOR S = K5 K618 AGE WCOLL HCOLL LWG INC
   STATISTICS(NOPRINT) S
   COMPUTE I = I+1, XB = XB + %MEAN*%BETA(I)
END DOFOR
DISPLAY "KEY probit_me_k5" *.############### %DENSITY(XB)*%BETA(2)
