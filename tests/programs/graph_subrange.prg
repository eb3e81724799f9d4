* Graphs over a range that starts past the first entry label their axes
* with that range's own dates: 1920-1930 of an annual workspace from 1900
* (PostScript), 2000-2010 of a quarterly one from 1990 (HP-GL), and the
* years of the second individual of an annual panel (PIC).
CALENDAR(A) 1900
ALLOCATE 1930:1
SET X = T
ENV GFO=POR GSA="sub*.ps"
GRAPH 1
# X 1920:1 1930:1
CALENDAR(Q) 1990 1
ALLOCATE 2010:4
SET Q = T
ENV GFO=HPGL GSA="sub*.hgl"
GRAPH 1
# Q 2000:1 2010:4
CALENDAR(PANELOBS=10,A) 1990
ALLOCATE 3//1999:1
SET P = T
ENV GFO=PIC GSA="sub*.pic"
GRAPH 1
# P 2//1990:1 2//1999:1
