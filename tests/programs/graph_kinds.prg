* A page of four graphs: bars with a line overlay on its own scale, a
* scatter with a fitted line and a shaded band, a contour plot, and texts
* placed on the page.
CALENDAR(M) 1995 1
ALLOCATE 36
SET A = 10+5*SIN(T/3)
SET B = 100+T
SET C = %MOD(T,7)
SET D = C*C-3*C
OPEN PLOT page.kpx
ENV GFO=POR GSA="page*.ps"
SPGRAPH(HFI=2,VFI=2,HEADER="Four graphs")
* A note at the right narrows the page for the graphs that follow.
GRTEXT(POS=RIG,SIZE=10) "Note"
GRAPH(STYLE=BAR,OVERLAY=LINE,KEY=BELOW,HEADER="Bars and a line",VLABEL="A",OVL="B") 2
# A 1995:1 1995:12
# B 1995:1 1995:12
DECLARE RECTANGULAR L(1,2) S(1,2)
COMPUTE L = ||-3,1.5||
COMPUTE S = ||2,4||
SCATTER(STYLE=SYMBOL,LINES=L,HSHADE=S,KEY=UPL,HLABEL="C") 1
# C D
DECLARE VECTOR GX GY
DECLARE RECTANGULAR F(4,3)
COMPUTE GX = ||1,2,3,4||
COMPUTE GY = ||0,1,2||
COMPUTE F = ||1,2,3|4,5,6|7,8,9|10,11,12||
GCONTOUR(X=GX,Y=GY,F=F,NUM=3,HEADER="Contours") 
GRTEXT(Y=1.5,X=2.5,BOX,ITALIC,FONT="Times-Roman") "Level 1.5"
GRAPH(STYLE=STACKED,KEY=ATT,NUMBER=100) 2
# A
# C
SPGRAPH(DONE)
