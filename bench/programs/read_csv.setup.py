"""Writes data.csv: N rows of ten numeric columns (a header of names first),
as pandas or data.table's fwrite write doubles: the shortest text that reads
back as the same double (Python's repr), integers without a point."""
import random
import sys

n = int(sys.argv[1]) if len(sys.argv) > 1 else 1000000
rng = random.Random(59)
with open("data.csv", "w") as f:
    f.write(",".join("C%d" % (j + 1) for j in range(10)) + "\n")
    rows = []
    for i in range(n):
        rows.append(",".join(repr(v) for v in (rng.gauss(100, 15), rng.random(), rng.uniform(-1e6, 1e6),
                                                   i + 1, rng.expovariate(0.1), rng.gauss(0, 1e-3),
                                                   round(rng.uniform(0, 1000), 2), rng.randint(0, 99),
                                                   rng.gauss(5, 1), rng.lognormvariate(0, 1))))
        if len(rows) == 10000:
            f.write("\n".join(rows) + "\n")
            rows = []
    if rows:
        f.write("\n".join(rows) + "\n")
