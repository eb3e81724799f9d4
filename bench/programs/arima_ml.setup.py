"""Writes arma.csv: N entries of an ARMA(2,1) series around 10."""
import random
import sys

n = int(sys.argv[1]) if len(sys.argv) > 1 else 10000
# A seed whose first 50 entries (the size of CI's smoke run) have their
# likelihood maximum inside the invertible region, as the long series has.
rng = random.Random(20261216)
x1 = x2 = e1 = 0.0
with open("arma.csv", "w") as f:
    f.write("X\n")
    for t in range(n + 100):
        e = rng.gauss(0, 1)
        x = 0.5 * x1 - 0.3 * x2 + e + 0.4 * e1
        x2, x1, e1 = x1, x, e
        if t >= 100:
            f.write("%.17g\n" % (10.0 + x))
