* Cats' heart weights (MASS's cats) known only to two-gram classes, open
* below 8 and above 16: interval regression against survival's survreg
* (make_limited_reference.R).
ALLOCATE 144
OPEN DATA cats.csv
DATA(FORMAT=CDF,ORG=OBS) / HWT BWT MALE LO HI
LDV(CVC=1.0E-10,INTERVAL,LOWER=LO,UPPER=HI,GRESIDS=G) HWT
# CONSTANT BWT MALE
DISPLAY "interval" ABS(%BETA(2)-4.37090363538)<1.0E-6 ABS(%BETA(4)-1.52307498037)<1.0E-6 ABS(%LOGL+166.077592942)<1.0E-8
DISPLAY "standard errors" ABS(%STDERRS(2)-0.339921052786)<1.0E-6
