* The distribution functions whose argument order is easy to get wrong,
* called as the reference documents them; builtins_documented_order.R
* (R 4.2.2) prints the same values.
* %CHISQRNC(X,df,nc) is P(x <= X); %INVCHISQRNC(p,df,nc) its inverse.
DISPLAY "chisqnc " *.########## %CHISQRNC(3.5,4,1.25) %INVCHISQRNC(0.4,4,1.25)
* %POISSON(mean,K) is P(x <= K).
DISPLAY "poisson " *.########## %POISSON(2.5,3) %POISSON(2.5,0)
* %GAMMAINC(X,a): the shape second.
DISPLAY "gammainc" *.########## %GAMMAINC(2.0,3.0) %GAMMAINC(3.0,2.0)
* %BESSELJ(N,X) is the modified function I.
DISPLAY "besseli " *.########## %BESSELJ(2,1.5) %BESSELJ(0,0.5)
* %NEGBIN(K,r,p) and %LOGNEGBIN(K,r,p): K failures before the r-th success.
DISPLAY "negbin  " *.########## %NEGBIN(3,2.5,0.4) %LOGNEGBIN(3,2.5,0.4)
* Generalized Pareto and extreme value: (X or p, shape k = -xi, location, scale).
DISPLAY "gp      " *.########## %GPCDF(1.5,0.2,0.5,2.0) %LOGGPDENSITY(1.5,0.2,0.5,2.0) %INVGP(0.3,0.2,0.5,2.0)
DISPLAY "gev     " *.########## %GEVCDF(1.5,0.2,0.5,2.0) %LOGGEVDENSITY(1.5,0.2,0.5,2.0) %INVGEV(0.3,0.2,0.5,2.0)
DISPLAY "gev k<0 " *.########## %GEVCDF(1.5,-0.3,0.5,2.0) %INVGEV(0.3,-0.3,0.5,2.0)
