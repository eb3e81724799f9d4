"""Writes grid.dat (x y f triples, a blank line after each row, for gnuplot)
and f.dat (the N x N values of f, row by row, for molv) of an N x N grid."""
import math
import sys

n = int(sys.argv[1]) if len(sys.argv) > 1 else 200
xs = [-3.0 + 6.0 * i / (n - 1) for i in range(n)]
with open("grid.dat", "w") as g, open("f.dat", "w") as f:
    for y in xs:
        g.write("".join("%.6f %.6f %.6f\n" % (x, y, math.sin(x) * math.cos(y) + 0.1 * x) for x in xs) + "\n")
    for x in xs:
        f.write(" ".join("%.6f" % (math.sin(x) * math.cos(y) + 0.1 * x) for y in xs) + "\n")
