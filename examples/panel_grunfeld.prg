* Grunfeld's investment data (10 US firms, 1935 to 1954, plm's Grunfeld):
* fixed and random effects and the Hausman test. It reproduces, in R (plm):
*   gr <- read.csv("data/grunfeld.csv")
*   fe <- plm(invest ~ fvalue + capital, gr, index = c("firm", "year"), model = "within")
*   re <- plm(invest ~ fvalue + capital, gr, index = c("firm", "year"), model = "random")
*   ercomp(re); phtest(fe, re)
* Random effects: the variance components here are estimated from the
* fixed-effects residuals (the error variance as SSR/(n-N), as plm's
* "amemiya" method, the individual variance from the residuals' spread about
* their mean), not by plm's default "swar", so the coefficients differ in
* the fourth digit. Given plm's components (VRANDOM, VINDIV), PREGRESS gives
* plm's coefficients exactly. Their standard errors (and so the Hausman
* statistic) still differ a little: plm scales the GLS inverse by the
* transformed regression's SSR/(n-k), this program by the error variance.
* The reference for the first random-effects fit is the same GLS computed
* in R with this program's components (make_reference.R).
* (plm's columns inv and value are renamed in the file: INV and VALUE are
* built-in functions, and a series cannot take a function's name.)
*
* A panel calendar of 20 periods an individual; the file's rows, sorted by
* firm and then year, fill it in order.
CALENDAR(PANEL=20)
ALLOCATE 10//20
OPEN DATA data/grunfeld.csv
DATA(FORMAT=CDF,ORG=OBS) / FIRM YEAR INVEST FVALUE CAPITAL
PREGRESS(METHOD=FIXED) INVEST
# FVALUE CAPITAL
DISPLAY "KEY fe_value" *.############### %BETA(1)
DISPLAY "KEY fe_se_value" *.############### %STDERRS(1)
DISPLAY "KEY fe_se_capital" *.############### %STDERRS(2)
PREGRESS(METHOD=RANDOM) INVEST
# CONSTANT FVALUE CAPITAL
DISPLAY "KEY re_value" *.############### %BETA(2)
DISPLAY "KEY re_se_value" *.############### %STDERRS(2)
DISPLAY "KEY re_sigma2_e" *.############### %VRANDOM
DISPLAY "KEY re_sigma2_u" *.############### %VINDIV
DISPLAY "KEY hausman" *.############### %CDSTAT
* plm's "swar" components, given: the estimates are plm's.
PREGRESS(METHOD=RANDOM,VRANDOM=2784.45823077794,VINDIV=7089.80009930804) INVEST
# CONSTANT FVALUE CAPITAL
DISPLAY "KEY swar_value" *.############### %BETA(2)
