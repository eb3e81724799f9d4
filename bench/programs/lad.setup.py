"""Writes lad.csv: N rows of four regressors and y with heavy-tailed noise."""
import random
import sys

n = int(sys.argv[1]) if len(sys.argv) > 1 else 50000
rng = random.Random(20261215)
with open("lad.csv", "w") as f:
    f.write("x1,x2,x3,x4,y\n")
    for _ in range(n):
        x = [rng.gauss(0, 1), rng.uniform(0, 10), rng.gauss(5, 2), rng.expovariate(1.0)]
        e = rng.gauss(0, 1) / max(1e-3, abs(rng.gauss(0, 1)))  # Cauchy-like
        y = 1 + 0.5 * x[0] - 0.2 * x[1] + 0.1 * x[2] + 0.3 * x[3] + e
        f.write(",".join("%.17g" % v for v in x + [y]) + "\n")
