"""Writes a Citibase data set of N monthly series of 500 values from 1960:1
(citi.dir, CITI.KEY, CITI.IND, CITI.DB) and read.src, the DATA statement
that lists them."""
import random
import struct
import sys

n = int(sys.argv[1]) if len(sys.argv) > 1 else 1000
values = 500
rng = random.Random(119)
with open("CITI.KEY", "w") as keys, open("CITI.IND", "wb") as index, open("CITI.DB", "wb") as data:
    for k in range(n):
        keys.write("S%d %d\n" % (k + 1, k + 1))
        end_year, end_month = 60 + (values - 1) // 12, (values - 1) % 12 + 1
        index.write(struct.pack("<BxHHxxI72s", 3, 6001, end_year * 100 + end_month, k * values + 1,
                                b"SERIES %d" % (k + 1)))
        data.write(struct.pack("<%df" % values, *(rng.gauss(100, 15) for _ in range(values))))
with open("citi.dir", "w") as f:
    f.write("ZZZZ\n")
with open("read.src", "w") as f:
    names = ["S%d" % (k + 1) for k in range(n)]
    f.write("DATA(FORMAT=CITIBASE) /")
    for i in range(0, n, 20):
        f.write(" " + " ".join(names[i:i + 20]) + (" $\n" if i + 20 < n else "\n"))
