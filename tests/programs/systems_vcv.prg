* Moment matrices and the likelihood-ratio test of residual sets on plm's
* Grunfeld data (make_systems_reference.R writes the data and prints the
* references; R 4.2.2).
CALENDAR(A) 1935 1
ALLOCATE 1954:1
OPEN DATA grunfeld_wide.csv
DATA(FORMAT=CDF,ORG=OBS) / I3 F3 C3 I8 F8 C8
* Raw second moments over N = 20, not centred, not N - 1.
VCV(MATRIX=M)
# I3 F3 C3
DISPLAY "X'X/N" ABS(M(2,1)/204665.4145-1)<1.0E-12 ABS(%LOGDET/32.713269242959939-1)<1.0E-12 %NOBS %NVAR
VCV(MATRIX=M,CENTER,NOPRINT)
# I3 F3 C3
DISPLAY "centred" ABS(M(2,1)/6087.28025-1)<1.0E-12 %MEANV(2) ABS(%SIGMA(2,1)/6087.28025-1)<1.0E-12
* A repeated series: the determinant is missing.
VCV(NOPRINT)
# I3 I3 F3
DISPLAY "repeated" %LOGDET
* A report window prints under its title.
VCV(WINDOW="Moments of GE")
# I3 F3
LINREG(NOPRINT) I3 / RG1
# CONSTANT F3
LINREG(NOPRINT) I8 / RW1
# CONSTANT F8
LINREG(NOPRINT) I3 / RG2
# CONSTANT F3 C3
LINREG(NOPRINT) I8 / RW2
# CONSTANT F8 C8
RATIO(DEGREES=2,MCORR=3,TITLE="Capital in both equations")
# RG1 RW1
# RG2 RW2
DISPLAY ABS(%CDSTAT/25.243289449324983-1)<1.0E-10 ABS(%SIGNIF/3.2998131092291933E-06-1)<1.0E-9 $
  %NOBS %NDFTEST %NVAR
* A list with itself: 0 with significance 1.
RATIO(DEGREES=2)
# RG1 RW1
# RG1 RW1
DISPLAY %CDSTAT %SIGNIF
* A repeated series: warning and missing results.
RATIO(DEGREES=2)
# RG1 RG1
# RG2 RW2
DISPLAY %CDSTAT %SIGNIF
* No degrees of freedom: the statistic without a significance.
RATIO
# RG1 RW1
# RG2 RW2
DISPLAY %SIGNIF
* Negative degrees and a correction past the count: warnings, no results.
RATIO(DEGREES=-1,NOPRINT)
# RG1 RW1
# RG2 RW2
DISPLAY %CDSTAT
RATIO(DEGREES=2,MCORR=20)
# RG1 RW1
# RG2 RW2
DISPLAY %CDSTAT
* A sample mask and a spread change the count and the moments.
VCV(SMPL=T.GT.6,NOPRINT)
# RG2 RW2
DISPLAY %NOBS
VCV(SPREAD=C3,NOPRINT,MATRIX=MS)
# RG2
SET SCALED = RG2^2/C3
STATISTICS(NOPRINT) SCALED
DISPLAY ABS(MS(1,1)/%MEAN-1)<1.0E-12
* Lists of different lengths.
RATIO(DEGREES=2)
# RG1 RW1
# RG2
