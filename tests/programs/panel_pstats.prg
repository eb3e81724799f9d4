* PSTATS on plm's Grunfeld and EmplUK data against anova of nested lm fits
* (make_panel_reference.R writes the data and prints the references; R 4.2.2).
CALENDAR(A,PAN=20) 1935 1
ALLOCATE 10//1954:1
OPEN DATA grunfeld.csv
DATA(FORMAT=CDF,ORG=OBS) / FIRM YEAR INVEST FVALUE CAPITAL
* Both effects on a balanced panel: the closed form of the error sum.
PSTATS(TESTS,EFFECTS=BOTH) INVEST
DISPLAY "both" ABS(%VINDIV/39058.65279735087-1)<1.0E-10 ABS(%VTIME/2364.1413879766114-1)<1.0E-10 $
  ABS(%VRANDOM/9448.239003260232-1)<1.0E-10 %NDFTEST
* Individual effects and the test of equal variances.
PSTATS(TESTS) INVEST
DISPLAY "indiv" ABS(%CDSTAT/66.93158099927172-1)<1.0E-10 ABS(%VINDIV/38940.44572795204-1)<1.0E-10
PSTATS(SPREAD) INVEST
DISPLAY "spread" ABS(%CDSTAT/532.2853738899994-1)<1.0E-10 %NDFTEST
* Without a test nothing is printed and no test result is kept.
PSTATS(EFFECTS=TIME) INVEST
COMPUTE VT = %VTIME
DISPLAY "quiet" %CDSTAT %NDFTEST
* Organised by period: the periods are the blocks.
PFO(TRANSPOSE,BLOCK=20) BYYEAR
# INVEST
PSTATS(ORG=TIME,BLOCK=10,EFFECTS=TIME) BYYEAR
DISPLAY "by period" ABS(%VTIME/VT-1)<1.0E-12
* Unbalanced: the error sum from the effects filter, one degree of freedom
* for each absorbed effect.
CALENDAR(A,PAN=9) 1976 1
ALLOCATE 140//1984:1
OPEN DATA empluk.csv
DATA(FORMAT=CDF,ORG=OBS) / FIRM YEAR EMP WAGE CAPITAL
SET LE = LOG(EMP)
PSTATS(TESTS,EFFECTS=BOTH) LE
DISPLAY "emplUK" ABS(%VRANDOM*883/26.470195682939345-1)<1.0E-10 ABS(%CDSTAT/414.6317-1)<1.0E-6
