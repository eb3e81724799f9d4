"""Writes digits.csv: a header and N rows of three doubles, each written with
17 significant digits (the most a double needs to read back as itself, as
R's fwrite or Python's repr write many random doubles)."""
import random
import sys

n = int(sys.argv[1]) if len(sys.argv) > 1 else 10000000
rng = random.Random(61)
with open("digits.csv", "w") as f:
    f.write("A,B,C\n")
    rows = []
    for _ in range(n):
        rows.append("%.17g,%.17g,%.17g" % (rng.gauss(100, 15), rng.random(), rng.uniform(-1e6, 1e6)))
        if len(rows) == 10000:
            f.write("\n".join(rows) + "\n")
            rows = []
    if rows:
        f.write("\n".join(rows) + "\n")
