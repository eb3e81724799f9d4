* '/' on a graph card is the default range and '*' an empty field, typed
* and in a loop.
ALLOCATE 10
SET X = T
SET Y = T*T
ENV GFO=KPX GSA="cards*.kpx"
GRAPH 1
# X / 2
GRAPH 2
# X * * 2
# Y / 3
SCATTER 1
# X Y * * 2 "lab"
SCATTER 1
# X Y / 3 "parabola"
DO I=1,2
  GRAPH 1
  # X / I+1
  SCATTER 2
  #%FRACT50         X Y * * I "lab"
END DO
