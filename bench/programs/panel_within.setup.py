"""Writes panel.csv: N individuals x 20 periods of Y on X1 and X2 with
individual effects (ID and T index the rows for the R twins)."""
import random
import sys

n = int(sys.argv[1]) if len(sys.argv) > 1 else 10000
rng = random.Random(20261215)
with open("panel.csv", "w") as f:
    f.write("ID,T,Y,X1,X2\n")
    for i in range(1, n + 1):
        a = rng.gauss(0, 2)
        for t in range(1, 21):
            x1 = rng.gauss(0, 1) + 0.3 * a
            x2 = rng.gauss(5, 2)
            y = 1.0 + 0.5 * x1 - 0.3 * x2 + a + rng.gauss(0, 1)
            f.write("%d,%d,%.17g,%.17g,%.17g\n" % (i, t, y, x1, x2))
