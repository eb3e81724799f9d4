* Without PLOT or GFO a finished graph is kept nowhere: one warning a run.
* There is no printer for ENV PRI: one warning a run. GCONTOUR labels its
* axes linearly: log bases get a warning. A page open at the end of the run
* is finished, with a warning, and saved.
ALLOCATE 6
SET X = T*T
GRAPH 1
# X
GRAPH 1
# X
ENV PRI
GRAPH 1
# X
GRAPH 1
# X
DECLARE VECTOR GX GY
DECLARE RECTANGULAR F(2,2)
COMPUTE GX = ||1,2||
COMPUTE GY = ||1,2||
COMPUTE F = ||1,2|3,4||
GCONTOUR(X=GX,Y=GY,F=F,HLOG=10)
ENV NOPRI GFO=KPX GSA="open*.kpx"
SPGRAPH(HFI=2)
GRAPH 1
# X
