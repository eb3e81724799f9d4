* Distribution functions to full precision: identities that hold exactly,
* values far in the tails, and the multivariate log densities assigned to a
* new name and to a declared REAL. builtins_distribution_tails.R beside this
* program prints R's values of the same expressions.
*
* The noncentral t with zero noncentrality is the t; the GED of shape 1 is the
* normal: the differences are exactly zero.
DISPLAY %TDENSITYNC(1.3,7.0,0.0)-%TDENSITY(1.3,7.0) %TDENSITYNC(-30.0,50.0,0.0)-%TDENSITY(-30.0,50.0)
DISPLAY %GEDCDF(-2.2,1.0)-%CDF(-2.2) %GEDCDF(-10.0,1.0)-%CDF(-10.0) %GEDCDF(0.7,1.0)-%CDF(0.7)
* Integral factorials and binomial coefficients are exact.
DISPLAY ####################### %FACTORIAL(20.0) %FACTORIAL(15.0) %BINOMIAL(30.0,15.0)
* Beyond where short approximations stop.
DISPLAY *.#### %INVNORMAL(1e-300) %INVNORMAL(1.0000001e-16)
DISPLAY *.### %LOGCDF(1.0,-40.0) %LOGCDF(4.0,-80.0)
DISPLAY %CDF(-5.0001) %GEDCDF(-10.0,1.0) %GEDCDF(-10.0,2.0)
DISPLAY %GAMMAINC(10000.0,10000.0) %POISSON(100000.0,100000)
DISPLAY %INVCHISQR(0.999999,1.0) %INVCHISQR(1e-20,3.0) %INVFTEST(0.5,10000.0,10000.0)
DISPLAY %CHISQRNC(1300.0,5,1000.0) %INVCHISQRNC(0.95,5,1000.0)
DISPLAY %TCDFNC(20.0,20.0,20.0) %TDENSITYNC(30.0,50.0,0.0)
DISPLAY %BESSELJ(3,700.0) %NEGBIN(200.0,10000.0,0.98) %GPCDF(1.000000001,1e-9,1.0,2.0)
* A table of two-sided critical values, as a user writes one: the level comes back.
FUNCTION TWOSIDED T DF
TYPE REAL TWOSIDED T DF
COMPUTE TWOSIDED = 2.0*%TCDFNC(-ABS(T),DF,0.0)
END
DO I=1,4
  COMPUTE DF = 10.0**(I-1)
  COMPUTE CV = %INVTTEST(1e-12,DF)
  DISPLAY DF CV *.### TWOSIDED(CV,DF)/1e-12 %TTEST(CV,DF)/1e-12
END DO I
* The multivariate log densities give a REAL, into a new name or a declared one.
DECLARE SYMMETRIC S(2,2)
DECLARE VECTOR U(2)
COMPUTE S(1,1) = 2.0 , S(2,1) = 0.3 , S(2,2) = 1.5
COMPUTE U(1) = 0.7 , U(2) = -1.2
COMPUTE NEWV = %LOGDENSITY(S,U)
COMPUTE NEWT = %LOGTDENSITY(S,U,5.0)
DECLARE REAL OLDV OLDT
COMPUTE OLDV = %LOGDENSITY(S,U)
COMPUTE OLDT = %LOGTDENSITY(S,U,5.0)
DISPLAY *.########## NEWV OLDV NEWT OLDT
DISPLAY NEWV+OLDT
