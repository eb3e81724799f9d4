* Printing complex series: labels by entry, frequency or period, blocks that
* fit the output width, NA outside a series' defined entries.
ALLOCATE 8
SET X = T
FREQUENCY 5 8
RTO 1 8
# X
# 1
FFT 1 / 2
CLABELS 2
# "FX"
CPR(LC=FRE,LEN=8) 1 3 1 2
* Periods: "Infinite" at frequency zero, then L/(t - 1).
CPR(LC=PER) 1 4 2
* Entry labels numbered from 1990, every second entry, with a picture.
CPR(NUM=1990,INT=2,PICTURE="*.##") 1 8 1
CPR(PICTURE="####.####") 2 3 2
* An output width of 80 holds two series a block; series 3 is written over
* entries 3 to 5 only.
CSET 3 3 5 = %CMPLX(T,-T)
ENV COL=80
CPR 2 6 1 2 3
ENV COL=135
* Every complex series, each over its defined entries.
CPR
