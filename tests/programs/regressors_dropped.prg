* A regressor that is a linear combination of those before it is dropped:
* its row shows NA for the standard error, t and significance, a line says
* so, and %STDERRS and %TSTATS hold NA there. R 4.2.2's lm and glm on R's
* mtcars (make_dropped_reference.R) fit the rest and give the dropped
* coefficient NA.
ALLOCATE 32
OPEN DATA mtcars.csv
DATA(FORMAT=CDF,ORG=OBS) / MPG WT VS
SET WT2 = 2*WT
SET MPG2 = 2*MPG
LINREG MPG
# CONSTANT WT WT2
DISPLAY "lm" ABS(%BETA(1)/37.28512616734203-1)<1.0E-12 ABS(%BETA(2)/(-5.34447157272268)-1)<1.0E-12 $
  ABS(%STDERRS(1)/1.877627337255895-1)<1.0E-12 ABS(%STDERRS(2)/0.559101045099323-1)<1.0E-12 %NDF
DISPLAY %STDERRS(3) %TSTATS(3)
PRB(CVCRIT=1.0E-12) VS
# CONSTANT MPG MPG2
DISPLAY "probit" ABS(%BETA(1)/(-5.093625489872587)-1)<1.0E-9 ABS(%BETA(2)/0.246136211237988-1)<1.0E-9 $
  ABS(%LOGL/(-12.7172380026362)-1)<1.0E-12 ABS(%STDERRS(1)/1.644438086086427-1)<1.0E-9 $
  ABS(%STDERRS(2)/0.081534870823795-1)<1.0E-9
DISPLAY %STDERRS(3) %TSTATS(3)
* The dropped one is the later of a collinear pair, whatever its name.
LGT(NOPRINT) VS
# CONSTANT MPG2 MPG
DISPLAY "logit" %BETA(3) %STDERRS(2)>0 %STDERRS(3)
