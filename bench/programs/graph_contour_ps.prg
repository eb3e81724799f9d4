* Reads an N x N grid and saves its contour plot at 30 levels as PostScript.
COMPUTE [INTEGER] N = 200
DECLARE VECTOR GX(N) GY(N)
DECLARE RECTANGULAR F(N,N)
DO I=1,N
 COMPUTE GX(I) = -3+6*(I-1)/(N-1)
END DO
COMPUTE GY = GX
OPEN DATA f.dat
READ(UNIT=DATA) F
ENV GFO=POR GSA="grid*.ps"
GCONTOUR(X=GX,Y=GY,F=F,NUM=30)
