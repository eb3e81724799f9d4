* System instrumental variables on Klein's model I (systemfit's KleinI),
* 1921-1941. SUR with equation-wise instruments (MASK) against the closed
* forms and systemfit 1.1-28 of make_systems_klein_reference.R (R 4.2.2);
* NLSYSTEM's default weights against the SciPy fixed point of
* make_systems_klein_reference.py. Both write systems_klein.files.
CALENDAR(A) 1920
ALLOCATE 1941:1
OPEN DATA klein.csv
DATA(FORMAT=CDF,ORG=OBS) / CONSUMP CORPPROF PRIVWAGE INVEST CAPITALLAG GNP GOVWAGE GOVEXP TAXES WAGES TREND
* The largest relative difference between a vector and a series.
FUNCTION WORST V R
TYPE VECTOR V
TYPE SERIES R
LOCAL INTEGER I
COMPUTE WORST = 0.0
DO I=1,%ROWS(V)
 COMPUTE WORST = %MAX(WORST,ABS(V(I)/R(I)-1))
END DO I
END
EQUATION EQC CONSUMP
# CONSTANT CORPPROF CORPPROF{1} WAGES
EQUATION EQI INVEST
# CONSTANT CORPPROF CORPPROF{1} CAPITALLAG
EQUATION EQW PRIVWAGE
# CONSTANT GNP GNP{1} TREND
INSTRUMENTS CONSTANT GOVEXP TAXES GOVWAGE TREND CAPITALLAG CORPPROF{1} GNP{1}
* Instruments by rows, equations by columns: consumption leaves out TREND,
* investment GOVWAGE and TREND, private wages CAPITALLAG and CORPPROF{1}.
COMPUTE [RECTANGULAR] MO = ||1.0,1.0,1.0|1.0,1.0,1.0|1.0,1.0,1.0|1.0,0.0,1.0|0.0,0.0,1.0|1.0,1.0,0.0|$
  1.0,1.0,0.0|1.0,1.0,1.0||
*
* The default two passes: each equation's 2SLS, then the weights of the
* moments' own cross product; the covariance (A'VA)^-1 of those weights.
* Klein's instruments are close to collinear (A'VA has a condition number
* near 3e9), which the normal equations pay for in the coefficients' 8th
* digit; the standard errors and the criterion hold to more.
OPEN DATA sur_mask_gmm.csv
DATA(FORMAT=CDF,ORG=OBS) 1 12 B SE S
SUR(INSTRUMENTS,MASK=MO,NOPRINT) 3 1921:1 1941:1
# EQC
# EQI
# EQW
DISPLAY "mask GMM" WORST(%BETA,B)<1.0E-7 WORST(%STDERRS,SE)<1.0E-8 ABS(%UZWZU/S(1)-1)<1.0E-9 %NOBS %NDFJ
* systemfit's 3SLS: the 2SLS residual covariance weights the only pass.
OPEN DATA sur_mask_3sls.csv
DATA(FORMAT=CDF,ORG=OBS) 1 12 B SE S
COMPUTE [SYMMETRIC] I3 = %IDENTITY(3)
SUR(INSTRUMENTS,MASK=MO,CV=I3,CVOUT=S2,NOPRINT) 3 1921:1 1941:1
# EQC
# EQI
# EQW
SUR(INSTRUMENTS,MASK=MO,CV=S2,NOPRINT) 3 1921:1 1941:1
# EQC
# EQI
# EQW
DISPLAY "3SLS" WORST(%BETA,B)<1.0E-8 WORST(%STDERRS,SE)<1.0E-8
* Every equation exactly identified: the weights leave the coefficients
* at systemfit's 3SLS (and 2SLS); the covariance is still that of the
* moments' own cross product, not systemfit's.
COMPUTE [RECTANGULAR] ME = ||1.0,1.0,1.0|1.0,1.0,1.0|0.0,0.0,0.0|1.0,0.0,0.0|0.0,0.0,1.0|0.0,1.0,0.0|$
  1.0,1.0,0.0|0.0,0.0,1.0||
OPEN DATA sur_exact_gmm.csv
DATA(FORMAT=CDF,ORG=OBS) 1 12 B SE S
SUR(INSTRUMENTS,MASK=ME,NOPRINT) 3 1921:1 1941:1
# EQC
# EQI
# EQW
DISPLAY "exact" WORST(%BETA,B)<1.0E-7 WORST(%STDERRS,SE)<1.0E-8 %NDFJ
*
* NLSYSTEM with its default weights Sigma^-1 (x) (Z'Z)^-1, Sigma rebuilt
* from the residuals at every iteration: the fixed point, with last
* year's output entering private wages through the weight LAM. The
* iteration converges linearly and its numerical derivatives leave it
* within about 1e-6 of the fixed point.
NONLIN A0 A1 A2 A3 B0 B1 B2 B3 C0 C1 LAM C3
COMPUTE A0=A1=A2=A3=B0=B1=B2=B3=C0=C3=0.0, C1=LAM=0.5
FRML FC CONSUMP = A0+A1*CORPPROF+A2*CORPPROF{1}+A3*WAGES
FRML FI INVEST = B0+B1*CORPPROF+B2*CORPPROF{1}+B3*CAPITALLAG
FRML FW PRIVWAGE = C0+C1*(GNP+LAM*GNP{1})+C3*TREND
OPEN DATA nls_ins.csv
DATA(FORMAT=CDF,ORG=OBS) 1 12 B SE S
NLSYSTEM(INSTRUMENTS,ITERATIONS=1000,CVCRIT=1.0E-7,NOPRINT) 1921:1 1941:1 FC FI FW
DISPLAY "NLSYSTEM" WORST(%BETA,B)<3.0E-6 WORST(%STDERRS,SE)<1.0E-6 ABS(%UZWZU/S(1)-1)<2.0E-7 %CONVERGED
