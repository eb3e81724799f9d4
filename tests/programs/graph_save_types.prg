* ENV GFO saves every finished graph in its type, named by GSA with the
* counter for '*': PostScript portrait and landscape, the graph file, HP-GL
* and PIC.
CALENDAR(Q) 1990 1
ALLOCATE 4
DECLARE VECTOR V
COMPUTE V = ||2.45,3.15,7.85,5.65||
SET X = V(T)
ENV GFO=POR GSA="sales*.ps"
GRAPH(HEADER="Sales") 1
# X
GRAPH(HEADER="Sales") 1
# X
ENV GFO=LAN GSA="land*.ps"
GRAPH(HEADER="Sales") 1
# X
ENV GFO=KPX GSA="sales*.kpx"
GRAPH(HEADER="Sales") 1
# X
ENV GFO=HPGL GSA="sales*.hgl"
GRAPH(HEADER="Sales") 1
# X
ENV GFO=PIC GSA="sales*.pic"
GRAPH(HEADER="Sales") 1
# X
* The metafile needs a window: a warning, no file.
ENV GFO=WMF GSA="sales*.wmf"
GRAPH(HEADER="Sales") 1
# X
