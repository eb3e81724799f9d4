"""Writes data_rows.csv: the ten columns of read_csv's data.csv as rows, each
led by its quoted name."""
import random
import sys

n = int(sys.argv[1]) if len(sys.argv) > 1 else 1000000
rng = random.Random(59)
cols = [[] for _ in range(10)]
for i in range(n):
    for j, v in enumerate((rng.gauss(100, 15), rng.random(), rng.uniform(-1e6, 1e6), i + 1, rng.expovariate(0.1),
                           rng.gauss(0, 1e-3), round(rng.uniform(0, 1000), 2), rng.randint(0, 99),
                           rng.gauss(5, 1), rng.lognormvariate(0, 1))):
        cols[j].append(repr(v))
with open("data_rows.csv", "w") as f:
    for j, c in enumerate(cols):
        f.write('"C%d",' % (j + 1) + ",".join(c) + "\n")
