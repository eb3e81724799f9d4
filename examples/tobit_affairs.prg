* How many affairs in the past year? Most answers are 0: a tobit model,
* censored at zero (Fair 1978, AER's Affairs, 601 people). It reproduces
* these lines of R (AER):
*   af <- read.csv("data/affairs.csv")
*   tb <- tobit(affairs ~ age + yearsmarried + religiousness + occupation + rating, data = af)
*   summary(tb); logLik(tb)
* LDV estimates the coefficients and sigma (the last row, SIGMA) by Newton-
* Raphson; the standard errors come from the Hessian, as survreg's do.
* AER reports log(sigma) as "Log(scale)"; exp of it is this SIGMA.
ALLOCATE 601
OPEN DATA data/affairs.csv
DATA(FORMAT=CDF,ORG=OBS) / AFFAIRS AGE YEARSMARRIED RELIGIOUSNESS OCCUPATION RATING
LDV(CENSOR=LOWER,LOWER=0.0,CVCRIT=1.0E-10) AFFAIRS
# CONSTANT AGE YEARSMARRIED RELIGIOUSNESS OCCUPATION RATING
DISPLAY "KEY b_rating" *.############### %BETA(6)
DISPLAY "KEY se_rating" *.############### %STDERRS(6)
DISPLAY "KEY sigma" *.############### %BETA(7)
DISPLAY "KEY logl" *.############### %LOGL
