"""Writes data_labelled.csv: the rows of read_csv's data.csv under quoted row
labels "1", "2" ... and an empty header cell, as R's write.csv writes them."""
import random
import sys

n = int(sys.argv[1]) if len(sys.argv) > 1 else 1000000
rng = random.Random(59)
with open("data_labelled.csv", "w") as f:
    f.write('""' + "".join(',"C%d"' % (j + 1) for j in range(10)) + "\n")
    rows = []
    for i in range(n):
        rows.append('"%d",' % (i + 1) + ",".join(repr(v) for v in (
            rng.gauss(100, 15), rng.random(), rng.uniform(-1e6, 1e6), i + 1, rng.expovariate(0.1),
            rng.gauss(0, 1e-3), round(rng.uniform(0, 1000), 2), rng.randint(0, 99), rng.gauss(5, 1),
            rng.lognormvariate(0, 1))))
        if len(rows) == 10000:
            f.write("\n".join(rows) + "\n")
            rows = []
    if rows:
        f.write("\n".join(rows) + "\n")
