* Traffic fatalities and the beer tax (48 US states, 1982 to 1988, AER's
* Fatalities): a pooled regression with year effects and standard errors
* clustered by state, as in Stock and Watson. It reproduces these lines of
* R (sandwich):
*   fat <- read.csv("data/fatalities.csv")
*   fat$frate <- 10000 * fat$fatal / fat$pop
*   m <- lm(frate ~ beertax + jailm + factor(year), fat)
*   sqrt(diag(vcovCL(m, cluster = ~ state, type = "HC0", cadjust = FALSE)))
*   sqrt(diag(vcovCL(m, cluster = ~ state)))      # R's default
* CLUSTER= gives the plain cluster sandwich, with no G/(G-1) factor (and no
* (n-1)/(n-k)): R's vcovCL default (HC1, cadjust = TRUE) is this times
* G/(G-1) x (n-1)/(n-k), computed below.
* jail is a factor with one NA (California, 1988); jailm is its 0/1 column,
* NA there too, so that row drops out of the regression.
ALLOCATE 336
OPEN DATA data/fatalities.csv
DATA(FORMAT=CDF,ORG=OBS) / YEAR BEERTAX JAILM FATAL POP
SET FRATE = 10000*FATAL/POP
* The rows are sorted by state and year, 7 a state: the state's number.
SET STATE = FIX((T-1)/7)+1
* Year dummies (1982 is the base year).
SET D1983 = YEAR==1983
SET D1984 = YEAR==1984
SET D1985 = YEAR==1985
SET D1986 = YEAR==1986
SET D1987 = YEAR==1987
SET D1988 = YEAR==1988
LINREG(CLUSTER=STATE) FRATE
# CONSTANT BEERTAX JAILM D1983 TO D1988
DISPLAY "KEY b_beertax" *.############### %BETA(2)
DISPLAY "KEY cl_beertax" *.############### %STDERRS(2)
DISPLAY "KEY cl_jail" *.############### %STDERRS(3)
COMPUTE G = 48.0
DISPLAY "KEY cl_r_default_beertax" *.############### $
   %STDERRS(2)*SQRT(G/(G-1)*(%NOBS-1)/(1.0*%NDF))
DISPLAY "KEY nobs" %NOBS
