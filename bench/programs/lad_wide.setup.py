"""Writes lad_wide.csv: N rows of nine regressors and y with heavy-tailed noise."""
import random
import sys

n = int(sys.argv[1]) if len(sys.argv) > 1 else 100000
rng = random.Random(20261218)
beta = [0.5, -0.2, 0.1, 0.3, -0.4, 0.25, 0.05, -0.15, 0.2]
with open("lad_wide.csv", "w") as f:
    f.write(",".join("x%d" % j for j in range(1, 10)) + ",y\n")
    for _ in range(n):
        x = [rng.gauss(0, 1), rng.uniform(0, 10), rng.gauss(5, 2), rng.expovariate(1.0), rng.gauss(0, 3),
             rng.uniform(-1, 1), rng.lognormvariate(0, 0.5), rng.gauss(-2, 1), rng.random() < 0.3]
        x = [float(v) for v in x]
        e = rng.gauss(0, 1) / max(1e-3, abs(rng.gauss(0, 1)))  # Cauchy-like
        y = 1 + sum(b * v for b, v in zip(beta, x)) + e
        f.write(",".join("%.17g" % v for v in x + [y]) + "\n")
