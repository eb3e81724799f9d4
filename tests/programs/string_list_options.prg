* Options that take a list of strings read a literal ||"a","b"|| (one row),
* a column literal and a declared VECTOR alike.
REPORT(ACTION=DEFINE,HLABELS=||"Variable","Model 1","Model 2"||,VLABELS=||"CONST","INCOME"||)
REPORT(ATROW=1) 1.5 2.5
REPORT(ACTION=SHOW)
REPORT(ACTION=DEFINE,HLABELS=||"P"|"Q"|"R"||)
REPORT(ATROW=1) 1 2 3
REPORT(ACTION=SHOW)
* Shock labels of IMPULSE, ERRORS and HISTORY.
ALLOCATE 20
SET E1 = %IF(%MOD(T,3)==0,1.0,-0.5)
SET E2 = %IF(%MOD(T,2)==0,0.3,-0.2)
SET Y1 = E1
SET Y2 = E2
SET Y1 3 20 = 0.5*Y1{1}+E1
SET Y2 3 20 = 0.2*Y1{1}+0.3*Y2{1}+E2
LINREG(DEFINE=EQ1,NOPRINT) Y1 3 20 R1
# Y1{1}
LINREG(DEFINE=EQ2,NOPRINT) Y2 3 20 R2
# Y1{1} Y2{1}
DECLARE SYMMETRIC V(2,2)
COMPUTE V = ||1.0|0.2,0.5||
IMPULSE(LABELS=||"first","second"||) 2 3 0 V
# EQ1
# EQ2
ERRORS(LABELS=||"first"|"second"||) 2 3 V
# EQ1
# EQ2
* Key labels of a graph.
OPEN PLOT key.kpx
ENV GFO=POR GSA="key*.ps"
GRAPH(KEY=UPL,KLABELS=||"one","two"||) 2
# Y1
# Y2
* SELECT offers the texts of a literal list.
SELECT(STRINGS=||"alpha","beta","gamma"||,STATUS=OK) PICK
DISPLAY OK PICK
