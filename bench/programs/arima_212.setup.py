"""Writes arima212.csv: N entries of an ARIMA(2,1,2) series whose differences
have mean 0.1."""
import random
import sys

n = int(sys.argv[1]) if len(sys.argv) > 1 else 100000
rng = random.Random(20261218)
y = 100.0
w1 = w2 = e1 = e2 = 0.0
with open("arima212.csv", "w") as f:
    f.write("Y\n")
    for t in range(n + 100):
        e = rng.gauss(0, 1)
        w = 0.5 * w1 - 0.3 * w2 + e + 0.4 * e1 + 0.2 * e2
        w2, w1, e2, e1 = w1, w, e1, e
        y += 0.1 + w
        if t >= 100:
            f.write("%.17g\n" % y)
