"""Writes data.dbf: a dBase III table of N records and ten numeric fields
N(18,6), as dBase tools write them."""
import random
import struct
import sys

n = int(sys.argv[1]) if len(sys.argv) > 1 else 100000
rng = random.Random(54)
fields = ["C%d" % (j + 1) for j in range(10)]
header = struct.pack("<BBBBIHH", 3, 124, 12, 15, n, 32 + 32 * len(fields) + 1, 1 + 18 * len(fields)) + b"\0" * 20
for name in fields:
    header += name.encode().ljust(11, b"\0") + b"N" + b"\0" * 4 + bytes([18, 6]) + b"\0" * 14
header += b"\r"
with open("data.dbf", "wb") as f:
    f.write(header)
    chunk = []
    for i in range(n):
        values = (rng.gauss(100, 15), rng.random(), rng.uniform(-1e6, 1e6), i + 1, rng.expovariate(0.1),
                  rng.gauss(0, 1e-3), rng.uniform(0, 1000), rng.randint(0, 99), rng.gauss(5, 1),
                  rng.lognormvariate(0, 1))
        chunk.append(" " + "".join("%18.6f" % v for v in values))
        if len(chunk) == 10000:
            f.write("".join(chunk).encode())
            chunk = []
    f.write("".join(chunk).encode() + b"\x1a")
