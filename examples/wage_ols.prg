* A wage equation: log hourly wage on years of schooling, experience and its
* square and a female dummy, for the 534 workers of the 1985 Current
* Population Survey (AER's CPS1985), with an F test that experience does
* not matter. It reproduces these lines of R:
*   cps <- read.csv("data/cps1985.csv")
*   m <- lm(log(wage) ~ education + experience + I(experience^2) + female, cps)
*   summary(m); logLik(m)
*   anova(lm(log(wage) ~ education + female, cps), m)
* DATA reads only the columns it lists. The file's factor columns (gender,
* union ...) hold text; female is the 0/1 column make_data.R added.
ALLOCATE 534
OPEN DATA data/cps1985.csv
DATA(FORMAT=CDF,ORG=OBS) / WAGE EDUCATION EXPERIENCE FEMALE
SET LWAGE = LOG(WAGE)
SET EXPER2 = EXPERIENCE**2
LINREG LWAGE
# CONSTANT EDUCATION EXPERIENCE EXPER2 FEMALE
* The coefficient table, R-squared and F above are summary(m)'s; the
* results stay in reserved variables until the next estimation.
DISPLAY "KEY b_educ" *.############### %BETA(2)
DISPLAY "KEY se_educ" *.############### %STDERRS(2)
DISPLAY "KEY b_female" *.############### %BETA(5)
DISPLAY "KEY se_female" *.############### %STDERRS(5)
DISPLAY "KEY rsquared" *.############### %RSQUARED
DISPLAY "KEY rbarsq" *.############### %RBARSQ
DISPLAY "KEY sigma" *.############### SQRT(%SEESQ)
DISPLAY "KEY fstat" *.############### %FSTAT
DISPLAY "KEY logl" *.############### %LOGL
* Both experience terms zero: the F(2,529) of anova().
EXCLUDE
# EXPERIENCE EXPER2
DISPLAY "KEY exclude_f" *.############### %CDSTAT
DISPLAY "KEY exclude_p" %SIGNIF
