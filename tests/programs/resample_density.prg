* Bootstrap draws, seeds, kernel densities and nonparametric regression.
ALLOCATE 20
DECLARE SERIES[INTEGER] IX
* Plain draws, blocks of 5, a permutation; SEED 1 makes each reproducible.
SEED 1
BOOT IX 1 12
DISPLAY IX(1) IX(2) IX(3) IX(4) IX(5) IX(6) IX(7) IX(8) IX(9) IX(10) IX(11) IX(12)
SEED 1
BOOT(BLOCK=5) IX 1 12
DISPLAY IX(1) IX(2) IX(3) IX(4) IX(5) IX(6) IX(7) IX(8) IX(9) IX(10) IX(11) IX(12)
SEED 1
BOOT(NOREPLACE) IX 1 6
DISPLAY IX(1) IX(2) IX(3) IX(4) IX(5) IX(6)
SEED 1
BOOT IX 1 12
SET IA 1 12 = IX
SEED 1
BOOT IX 1 12
SET IB 1 12 = IX-IA
EXTREMUM(NOPRINT) IB
DISPLAY %MINIMUM %MAXIMUM
* Blocks from 11..20, non-overlapping blocks start at 11, 13, 15, 17 or 19.
BOOT(BLOCK=2,METHOD=NOOVERLAP) IX 1 6 11 20
DISPLAY %MOD(IX(1)-11,2) IX(2)-IX(1) IX(4)-IX(3) IX(1)>=11 IX(6)<=20
* Stationary blocks of mean 1: a fresh entry each time, all within 3..5.
BOOT(BLOCK=1,METHOD=STATIONARY) IX 1 10 3 5
SET IC 1 10 = IX
EXTREMUM(NOPRINT) IC
DISPLAY %MINIMUM>=3 %MAXIMUM<=5
* Densities at an input grid: Epanechnikov, Gaussian and its derivative.
SET X 1 1 = 1.0
SET X 2 2 = 2.0
SET X 3 3 = 2.5
SET X 4 4 = 4.0
SET X 5 5 = 7.0
SET G 1 1 = 0.0
SET G 2 2 = 2.0
SET G 3 3 = 3.5
SET G 4 4 = 6.0
DENSITY(GRID=INPUT,BANDWIDTH=1.5) X 1 5 G D
DISPLAY *.########## D(1) D(2) D(3) D(4)
DENSITY(GRID=INPUT,BANDWIDTH=1.5,TYPE=GAUSSIAN,DERIVATIVE=DD) X 1 5 G D
DISPLAY *.########## D(1) D(2) D(3) D(4)
DISPLAY *.########## DD(1) DD(2) DD(3) DD(4)
* The default bandwidth and grid: 100 points from the minimum to the maximum.
DENSITY X 1 5 GA DA
SET N 1 120 = GA
STATISTICS(NOPRINT) N
DISPLAY %NOBS *.########## %EBW GA(1) GA(100) DA(50)
DENSITY(MAXPOINTS=5,TYPE=TRIANGULAR,PRINT) X 1 5 GA DA
* Histograms on the bin centres 1, 3, 5, 7: densities and counts.
SET C 1 4 = 2*T-1
DENSITY(TYPE=HISTOGRAM,GRID=INPUT,PRINT) X 1 5 C H
DENSITY(TYPE=HISTOGRAM,GRID=INPUT,COUNTS) X 1 5 C H
DISPLAY H(1) H(2) H(3) H(4)
* The automatic histogram grid follows the axis ticks.
SET U 1 20 = T*T
DENSITY(TYPE=HISTOGRAM) U 1 20 HG HD
SET N 1 120 = HG
STATISTICS(NOPRINT) N
DISPLAY %NOBS HG(1) HG(%NOBS)
* Weights: a weight of 0 leaves a value out, a negative one too.
DENSITY(GRID=INPUT,BANDWIDTH=1.5,WEIGHT=(T<>5)-2*(T==4)) X 1 5 G D
DENSITY(GRID=INPUT,BANDWIDTH=1.5) X 1 3 G D2
DISPLAY *.########## D(2)-D2(2) D(4)-D2(4)
* Nonparametric regression: local linear (LOWESS) and kernel (NAD) fits.
SET X 1 1 = 0.5
SET X 2 2 = 1.2
SET X 3 3 = 2.0
SET X 4 4 = 2.9
SET X 5 5 = 3.1
SET X 6 6 = 4.4
SET X 7 7 = 5.0
SET X 8 8 = 6.3
SET X 9 9 = 7.1
SET X 10 10 = 8.8
SET X 11 11 = 9.5
SET X 12 12 = 10.4
SET Y 1 12 = SIN(X)+0.1*X*X
SET G 1 1 = 1
SET G 2 2 = 3
SET G 3 3 = 5.5
SET G 4 4 = 8
SET G 5 5 = 10
NPREG(METHOD=LOWESS,GRID=INPUT) Y X 1 12 G F
DISPLAY *.########## F(1) F(2) F(3) F(4) F(5)
SET G 6 6 = 20
NPREG(BANDWIDTH=1.5,GRID=INPUT) Y X 1 12 G F
DISPLAY *.########## F(1) F(2) F(3) F(4) F(5) F(6)
NPREG Y X 1 12 GA FA
DISPLAY *.########## %EBW GA(1) GA(100) FA(50)
* A grid out of order: each fit at its own entry.
SET G2 1 1 = 8
SET G2 2 2 = 1
SET G2 3 3 = 5.5
NPREG(METHOD=LOWESS,GRID=INPUT) Y X 1 12 G2 F2
DISPLAY *.########## F2(1) F2(2) F2(3)
