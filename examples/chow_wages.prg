* A Chow test: is the wage equation the same for men and women? The pooled
* regression against separate ones (CPS 1985, AER's CPS1985). It
* reproduces these lines of R:
*   cps <- read.csv("data/cps1985.csv")
*   pooled <- lm(log(wage) ~ education + experience + I(experience^2), cps)
*   full <- lm(log(wage) ~ (education + experience + I(experience^2)) * factor(female), cps)
*   anova(pooled, full)
* The F statistic is built from the three residual sums of squares that the
* regressions leave in %RSS; SMPL= picks the men and the women in turn.
ALLOCATE 534
OPEN DATA data/cps1985.csv
DATA(FORMAT=CDF,ORG=OBS) / WAGE EDUCATION EXPERIENCE FEMALE
SET LWAGE = LOG(WAGE)
SET EXPER2 = EXPERIENCE**2
LINREG LWAGE
# CONSTANT EDUCATION EXPERIENCE EXPER2
COMPUTE RSSP = %RSS, K = %NREG
LINREG(SMPL=FEMALE==0) LWAGE
# CONSTANT EDUCATION EXPERIENCE EXPER2
COMPUTE RSSM = %RSS, NM = %NOBS
LINREG(SMPL=FEMALE==1) LWAGE
# CONSTANT EDUCATION EXPERIENCE EXPER2
COMPUTE RSSF = %RSS, NF = %NOBS
COMPUTE DFU = NM+NF-2*K
COMPUTE CHOW = ((RSSP-RSSM-RSSF)/K)/((RSSM+RSSF)/DFU)
* CDF prints the F's significance level and leaves it in %SIGNIF.
CDF FTEST CHOW K DFU
DISPLAY "KEY chow_f" *.############### CHOW
DISPLAY "KEY chow_p" %SIGNIF
DISPLAY "KEY educ_women" *.############### %BETA(2)
