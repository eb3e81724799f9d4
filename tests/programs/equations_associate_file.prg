* Coefficients read from a data file: the fields come from the file, not
* from the program's next lines, and a second read goes on where the first ended.
CALENDAR(Q) 1990 1
ALLOCATE 12
SET X 1 12 = T
SET W 1 12 = T*T
SET Y 1 12 = 2*X+4*W
EQUATION E Y
# X W
EQUATION F Y
# X
OPEN DATA coeffs.txt
ASSOCIATE(FREE) E
DISPLAY %EQNCOEFFS(E)
ASSOCIATE(FREE) F
DISPLAY %EQNCOEFFS(F)
CLOSE DATA
OPEN DATA short.txt
ASSOCIATE(FREE) E
DISPLAY "after short" %EQNCOEFFS(E)
