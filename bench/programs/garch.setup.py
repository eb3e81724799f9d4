"""Writes garch.csv: N returns of a GARCH(1,1) with mean 0.05 and
(c, a, b) = (0.05, 0.08, 0.9), Normal errors."""
import math
import random
import sys

n = int(sys.argv[1]) if len(sys.argv) > 1 else 10000
rng = random.Random(20261215)
h, u = 1.0, 0.0
with open("garch.csv", "w") as f:
    f.write("R\n")
    for _ in range(n):
        h = 0.05 + 0.08 * u * u + 0.9 * h
        u = math.sqrt(h) * rng.gauss(0, 1)
        f.write("%.17g\n" % (0.05 + u))
