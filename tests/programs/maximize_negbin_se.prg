* MAXIMIZE's standard errors of a negative binomial are those of the
* observed information (the numerical Hessian of the log likelihood in every
* parameter, theta included); MASS's glm.nb reports for the mean
* coefficients the expected information with theta held fixed, so they
* differ by a few per cent while the coefficients, theta and log L agree
* (converge_tight). References: make_tight_reference.csv, "negbin" rows
* (R 4.2.2, MASS 7.3.58.2): "optimum" se from the observed information at the
* optimum, "peer" se as summary(glm.nb) prints them.
ALLOCATE 146
OPEN DATA quine.csv
DATA(FORMAT=CDF,ORG=OBS) / DAYS ETHN SEXM AGEF1 AGEF2 AGEF3 LRNSL
NONLIN B0 B1 B2 B3 B4 B5 B6 THETA
FRML MU = EXP(B0+B1*ETHN+B2*SEXM+B3*AGEF1+B4*AGEF2+B5*AGEF3+B6*LRNSL)
FRML LL = %LNGAMMA(DAYS+THETA)-%LNGAMMA(THETA)-%LNGAMMA(DAYS+1)+$
  THETA*LOG(THETA/(THETA+MU(T)))+DAYS*LOG(MU(T)/(THETA+MU(T)))
COMPUTE B0=3.0,B1=B2=B3=B4=B5=B6=0.0,THETA=1.0
MAXIMIZE(METHOD=BFGS,CVC=1.0E-10,NOPRINT) LL
COMPUTE OBSERVED = ||0.22792613506095166,0.15760866271557913,0.16468474483286061,0.23760186489190768,$
  0.24154764544107277,0.24662004555353312,0.18293684498792998,0.16104633067952687||
COMPUTE GLMNB = ||0.22842461478191223,0.15333335928274525,0.1599150146482784,0.23974659255529765,$
  0.23619302865360881,0.24832436279948339,0.18647471010036146,0.16103517877347259||
* Each row: the parameter, agreement with the observed information to 1e-6,
* and the ratio to glm.nb's (theta's own standard error agrees with both).
DO I=1,8
  DISPLAY I ABS(%STDERRS(I)/OBSERVED(1,I)-1)<1.0E-6 *.### %STDERRS(I)/GLMNB(1,I)
END DO I
