"""Writes data.csv: N rows of 100 columns C1..C100 of values with two decimals."""
import random
import sys

n = int(sys.argv[1]) if len(sys.argv) > 1 else 10000
rng = random.Random(114)
with open("data.csv", "w") as f:
    f.write(",".join("C%d" % (j + 1) for j in range(100)) + "\n")
    for i in range(n):
        f.write(",".join("%.2f" % rng.uniform(0, 1000) for _ in range(100)) + "\n")
