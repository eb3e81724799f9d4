* More than 20 series is refused, and the graph that failed leaves nothing in PLOT.
ALLOCATE 5
SET X = T
OPEN PLOT g.kpx
GRAPH 1
# X
GRAPH 21
# X
