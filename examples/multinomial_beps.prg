* A multinomial logit: the vote of 1525 British voters in 1997-2001
* (Conservative, Labour or Liberal Democrat) on their age, views of the
* economy, of the three leaders and of Europe, political knowledge and sex
* (the British Election Panel Study, carData's BEPS). It reproduces these
* lines of R (nnet):
*   beps <- read.csv("data/beps.csv")
*   m <- multinom(factor(party) ~ age + econnat + econhh + blair + hague + kennedy +
*                 europe + polknow + male, beps, Hess = TRUE)
*   summary(m); logLik(m)
* party is the vote coded 0 (Conservative), 1 (Labour) and 2 (Liberal
* Democrat): the smallest value is the base outcome, as multinom's first
* level. One block of coefficients for each other outcome, against the
* base; COEFFS= gives them as the columns of a matrix.
* The standard errors come from the analytic Hessian, as multinom's.
* multinom stops a few millionths short of the maximum (its optimiser's
* default criterion), where its figures differ in the sixth digit: the
* reference figures are its fit taken to the maximum (make_reference.R).
ALLOCATE 1525
OPEN DATA data/beps.csv
DATA(FORMAT=CDF,ORG=OBS) / AGE ECONNAT ECONHH BLAIR HAGUE KENNEDY EUROPE POLKNOW $
   PARTY MALE
DDV(TYPE=MULTINOMIAL,CVCRIT=1.0E-10,COEFFS=B) PARTY
# CONSTANT AGE ECONNAT ECONHH BLAIR HAGUE KENNEDY EUROPE POLKNOW MALE
* Labour against the Conservatives: the column 1; the Liberal Democrats:
* the column 2. In %BETA and %STDERRS the blocks follow each other.
DISPLAY "KEY lab_blair" *.############### B(5,1)
DISPLAY "KEY lab_se_blair" *.############### %STDERRS(5)
DISPLAY "KEY lab_europe" *.############### B(8,1)
DISPLAY "KEY lib_hague" *.############### B(6,2)
DISPLAY "KEY lib_se_hague" *.############### %STDERRS(16)
DISPLAY "KEY lib_const" *.############### %BETA(11)
DISPLAY "KEY logl" *.############### %LOGL
DISPLAY "KEY lr" *.############### %CDSTAT
