* Two series over 20 quarters with a line across at 2.5, no ticks and no
* value axis, saved as PostScript, HP-GL and PIC. The frame, the line at
* VGR and the two series lie where the device geometry puts them.
CALENDAR(Q) 1990 1
ALLOCATE 20
SET Y = 7.5
SET W = 4.3
DECLARE VECTOR VG
COMPUTE VG = ||2.5||
ENV GFO=POR GSA="g*.ps"
GRAPH(NOTICKS,SCALE=NON,MIN=0,MAX=10,VGR=VG) 2
# Y
# W * * 2
ENV GFO=HPGL GSA="g*.hgl"
GRAPH(NOTICKS,SCALE=NON,MIN=0,MAX=10,VGR=VG) 2
# Y
# W * * 2
ENV GFO=PIC GSA="g*.pic"
GRAPH(NOTICKS,SCALE=NON,MIN=0,MAX=10,VGR=VG) 2
# Y
# W * * 2
