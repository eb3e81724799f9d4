* Distribution and special functions; the reference values come from R 4.2.2
* (builtins_distributions.R beside this program prints the same table).
DISPLAY "cdf     " *.######## %CDF(-1.5) %CDF(0.0) %CDF(1.96)
DISPLAY "density " *.######## %DENSITY(0.5) %TDENSITY(0.5,4.0) %CHISQRDENSITY(2.5,3.0)
DISPLAY "ztest   " *.######## %ZTEST(1.96) %ZTEST(-2.5)
DISPLAY "ttest   " *.######## %TTEST(2.0,10.0) %TTEST(-1.3,25.0)
DISPLAY "ftest   " *.######## %FTEST(3.0,2.0,20.0) %FTEST(1.2,5.0,40.0)
DISPLAY "chisqr  " *.######## %CHISQR(3.0,1.0) %CHISQR(12.5,7.0)
DISPLAY "chisqnc " *.######## %CHISQRNC(5.0,3,2.0)
DISPLAY "poisson " *.######## %POISSON(2.0,2) %POISSON(7.5,10)
DISPLAY "inverses" *.######## %INVNORMAL(0.975) %INVTTEST(0.05,10.0) %INVTCDF(0.9,7.0)
DISPLAY "inverses" *.######## %INVCHISQR(0.05,4.0) %INVFTEST(0.05,3.0,30.0)
DISPLAY "gamma   " *.######## %GAMMA(4.5) %LNGAMMA(0.3) %DIGAMMA(2.5) %TRIGAMMA(2.5)
DISPLAY "beta    " *.######## %LNBETA(2.0,3.5) %BETAINC(0.3,2.0,5.0) %GAMMAINC(2.0,3.0)
DISPLAY "negbin  " *.######## %NEGBIN(3.0,4.0,0.6) %LOGNEGBIN(3.0,4.0,0.6)
DISPLAY "noncentr" *.######## %CHISQRNCDENSITY(5.0,3,2.0) %INVCHISQRNC(0.5,3,2.0) %TDENSITYNC(1.0,6.0,0.5) %TCDFNC(1.0,6.0,0.5)
DISPLAY "others  " *.###### %BESSELJ(1,2.0) %LOGBETADENSITY(0.3,2.0,5.0) %LNLOGISTIC(0.7) %MILLS(0.5)
DISPLAY "binom   " *.######## %BINOMIAL(10.0,3.0) %FACTORIAL(6.0)
* Quadratic forms in normal variables against closed forms: two unit weights are a
* chi-squared(2), negated weights mirror it, and a matrix with eigenvalues 3, 1, 3, 1 gives
* a sum of two exponentials. The inversion is good to 1e-4, so four decimals are shown.
DECLARE VECTOR QW(2) QN(2)
DECLARE SYMMETRIC QS(4,4)
EWI QS(I,J) = 0.0
COMPUTE QW(1) = 1.0 , QW(2) = 1.0 , QN(1) = -1.0 , QN(2) = -1.0
COMPUTE QS(1,1) = 2.0 , QS(2,1) = 1.0 , QS(2,2) = 2.0 , QS(3,3) = 2.0 , QS(4,3) = 1.0 , QS(4,4) = 2.0
DISPLAY "qform   " *.#### %QFORMDPDF(QW,3.0) %QFORMDPDF(QN,-3.0) %QFORMPDF(QS,8.0)
DISPLAY "qform NA" %QFORMDPDF(QW,%NA) %QFORMPDF(QS,%NA)
DISPLAY "missing " %CDF(%NA) %TTEST(%NA,3.0) %CHISQR(1.0,%NA) %LNGAMMA(%NA)
