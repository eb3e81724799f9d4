* The bootstrap: the standard error of a regression slope by resampling
* pairs (stopping distance on speed of 50 cars from the 1920s, R's cars),
* 2000 resamples. It reproduces, up to the resampling error, these lines of
* R (boot):
*   cars <- read.csv("data/cars.csv")
*   b <- boot(cars, function(d, i) coef(lm(dist ~ speed, d[i, ]))[2], R = 2000)
*   sd(b$t)
* The two programs draw different random numbers: the reference is R's
* figure with 100000 resamples, and the test allows 6%.
ALLOCATE 50
OPEN DATA data/cars.csv
DATA(FORMAT=CDF,ORG=OBS) / SPEED DIST
LINREG DIST
# CONSTANT SPEED
DISPLAY "KEY slope" *.############### %BETA(2)
* SEED makes the run repeat itself; BOOT fills an INTEGER series with entry
* numbers drawn with replacement, so that X(DRAW(T)) is a resampled X.
SEED 20240101
COMPUTE [INTEGER] NB = 2000
DECLARE VECTOR SLOPES(NB)
DO B = 1, NB
   BOOT DRAW 1 50
   SET BS = SPEED(DRAW(T))
   SET BD = DIST(DRAW(T))
   LINREG(NOPRINT) BD
   # CONSTANT BS
   COMPUTE SLOPES(B) = %BETA(2)
END DO
* The standard deviation of the 2000 slopes.
COMPUTE SDB = SQRT((%DOT(SLOPES,SLOPES)-NB*%AVG(SLOPES)**2)/(NB-1))
DISPLAY "bootstrap standard error" SDB "against OLS" %STDERRS(2)
DISPLAY "KEY boot_se" *.############### SDB
