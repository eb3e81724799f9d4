"""Writes x.dat: N values, one a line, as a program or a spreadsheet would."""
import math
import sys

n = int(sys.argv[1]) if len(sys.argv) > 1 else 100000
with open("x.dat", "w") as f:
    f.write("".join("%.6f\n" % (math.sin(t * 0.001) * 100.0 + math.cos(t * 0.37) * 10.0) for t in range(n)))
