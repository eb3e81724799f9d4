* RLS whose first entries leave a regressor undetermined: the initial fit
* takes entries until the regressors have full rank, so the end of the
* recursion is the least-squares fit. Against R 4.2.2 lm and strucchange
* recresid (tests/estimation/data/make_realdata.R).
*
* Nile 1871-1970 on a constant and a step from 1899: the step is 0 on the
* first 28 entries.
ALLOCATE 100
OPEN DATA nile.csv
DATA(FORMAT=PRN,ORG=OBS) / YEAR FLOW
SET DUM = YEAR>=1899
RLS(NOPRINT,COHISTORY=B) FLOW / R
# CONSTANT DUM
DISPLAY ABS(%BETA(2)+247.77777777777791)<=1.0E-9 ABS(%RSS-1597457.1944444445)<=1.0E-6
DISPLAY %VALID(R(29)) ABS(R(30)-46.669047558312137)<=1.0E-9 ABS(R(100)+110.7439665832198)<=1.0E-9
DECLARE SERIES H
DOFOR H = B(2)
  DISPLAY ABS(H(100)+247.77777777777791)<=1.0E-9
END DOFOR
LINREG(NOPRINT) FLOW
# CONSTANT DUM
DISPLAY ABS(%BETA(2)+247.77777777777791)<=1.0E-9
*
* CPS1985 log wages in the order of experience: the first entries, with no
* experience, share one value of EXPER.
ALLOCATE 534
OPEN DATA cps1985.csv
DATA(FORMAT=PRN,ORG=OBS) / WAGE EDUC EXPER FEMALE SOUTH UNION
SET LW = LOG(WAGE)
RLS(NOPRINT,ORDER=EXPER,INDEX=IX) LW / RC
# CONSTANT EDUC EXPER FEMALE
DISPLAY ABS(%RSS-108.42197965967574)<=1.0E-9 ABS(%BETA(3)-0.012668347612402852)<=1.0E-12
DISPLAY IX(13) IX(534) ABS(RC(34)+0.85025434592050109)<=1.0E-9 ABS(RC(63)-0.28558930004860794)<=1.0E-9
