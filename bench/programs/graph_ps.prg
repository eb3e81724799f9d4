* Reads N values from a text file and saves their GRAPH as PostScript.
COMPUTE [INTEGER] N = 100000
ALLOCATE N
OPEN DATA x.dat
DATA(FORMAT=FREE,ORG=OBS) / X
ENV GFO=POR GSA="x*.ps"
GRAPH 1
# X
