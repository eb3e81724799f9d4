* PANEL and PFO on plm's Grunfeld data (make_panel_reference.R writes
* grunfeld.csv and prints the references; R 4.2.2).
CALENDAR(A,PAN=20) 1935 1
ALLOCATE 10//1954:1
OPEN DATA grunfeld.csv
DATA(FORMAT=CDF,ORG=OBS) / FIRM YEAR INVEST FVALUE CAPITAL
* Deviations from the firm means, by options and by keyword pairs.
PANEL(ENTRY=1.0,INDIV=-1.0) INVEST * * DEV
PANEL INVEST * * DEV2 * ENTRY 1.0 INDIV -1.0
DISPLAY "dev" ABS(DEV(3//1940:1)+27.89)<1.0E-10 DEV2(3//1940:1)==DEV(3//1940:1)
* One entry per firm holding its mean; both weights cannot be compressed.
PANEL(INDIV=1.0,COMPRESS) INVEST * * M
DISPLAY "means" ABS(M(1)/608.02-1)<1.0E-12 ABS(M(10)/3.0845-1)<1.0E-12
PANEL(TIME=1.0,COMPRESS) INVEST * * TM
PANEL(INDIV=1.0,TIME=1.0,COMPRESS) INVEST * * B
DISPLAY "both" ABS(B(10//1954:1)-M(10)-TM(20))<1.0E-10 ABS(B(3//1936:1)-M(3)-TM(2))<1.0E-10
* Firm counts and sums: 20 entries each.
PANEL(ICOUNT=1.0,ISUM=1.0) INVEST * * SC
DISPLAY "sum count" ABS(SC(1//1935:1)-(20+20*608.02))<1.0E-9
* By period: blocks are periods, positions individuals.
CALENDAR
ALLOCATE 6
SET X = T*T
PANEL(ORG=TIME,BLOCK=2,ENTRY=1.0,INDIV=-1.0) X * * D
PRINT / X D
* An individual without usable entries compresses to NA; the spread of each
* individual (maximum-likelihood divisor).
SET Y = %IF(T>4,%NA,T)
PANEL(BLOCK=2,INDIV=1.0,COMPRESS) Y * * MY
PANEL(BLOCK=2,SPREAD=VY) Y
PRINT / MY VY
* Stacking two series with different spans: the shorter one is padded.
CALENDAR
ALLOCATE 12
SET SA 1 3 = T
SET SB 2 6 = 10*T
PFO S
# SA SB
DISPLAY "stack" %NOBS
PRINT 1 12 S
* Individual 7 has three entries and individual 3 five: P = 5, 3 first.
SET ID 1 8 = %IF(T<=3,7,3)
SET V 1 8 = T
PFO(IND=ID) G
# V
DISPLAY "by id" %NOBS
PRINT 1 10 G
* With period identifiers too, the grid is I x P.
SET PER 1 8 = %IF(T<=3,T+1,T-3)
PFO(IND=ID,TIM=PER) H
# V
PRINT 1 10 H
* Transposing a range that starts in the middle of a block.
SET Z 1 12 = T
PFO(TRANSPOSE,BLOCK=4) W 3 8
# Z
DISPLAY "transpose" %NOBS
PRINT 1 8 W
