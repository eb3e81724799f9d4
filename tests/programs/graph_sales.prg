* A quarterly series drawn into the unit PLOT: each GRAPH appends its graph.
CALENDAR(Q) 1990 1
ALLOCATE 4
DECLARE VECTOR V
COMPUTE V = ||2.45,3.15,7.85,5.65||
SET X = V(T)
OPEN PLOT g.kpx
GRAPH(HEADER="Sales") 1
# X
GRAPH(HEADER="Sales") 1
# X
