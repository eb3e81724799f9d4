* GCONTOUR's F must be rows of X by columns of Y. The page under way is
* dropped whole: nothing reaches PLOT or a saved file.
ALLOCATE 4
SET X = T
ENV GFO=KPX GSA="c*.kpx"
OPEN PLOT p.kpx
DECLARE VECTOR GX GY
COMPUTE GX = ||1,2||
COMPUTE GY = ||1,2||
DECLARE RECTANGULAR F(3,2)
COMPUTE F = %CONST(1)
SPGRAPH(VFI=2)
GRAPH 1
# X
GCONTOUR(X=GX,Y=GY,F=F)
