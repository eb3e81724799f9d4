* Axis labels of small values: cut to the label width the decimals would
* print 0.00000000 for most of them; each label reads as its own value.
ALLOCATE 10
SET TINY = 1.0E-9*T
ENV GFO=POR GSA="tiny*.ps"
GRAPH 1
# TINY
* Values that the fixed form carries keep it.
SET SMALL = 1.0E-4*T
ENV GSA="small*.ps"
GRAPH 1
# SMALL
