"""Writes data.xls: N rows of ten numeric columns under a row of names, a
BIFF8 book written by xlwt when it is installed (as the timing runs use);
otherwise, for CI's smoke run, the same cells as a plain BIFF8 worksheet
stream written here with the standard library."""
import random
import struct
import sys

n = int(sys.argv[1]) if len(sys.argv) > 1 else 60000
rng = random.Random(54)
rows = [[rng.gauss(100, 15), rng.random(), rng.uniform(-1e6, 1e6), i + 1, rng.expovariate(0.1),
         rng.gauss(0, 1e-3), round(rng.uniform(0, 1000), 2), rng.randint(0, 99), rng.gauss(5, 1),
         rng.lognormvariate(0, 1)] for i in range(n)]
names = ["C%d" % (j + 1) for j in range(10)]
try:
    import xlwt
except ImportError:
    xlwt = None
if xlwt:
    book = xlwt.Workbook()
    sheet = book.add_sheet("Data")
    for j, name in enumerate(names):
        sheet.write(0, j, name)
    for i, row in enumerate(rows):
        for j, v in enumerate(row):
            sheet.write(i + 1, j, v)
    book.save("data.xls")
else:
    def rec(kind, body):
        return struct.pack("<HH", kind, len(body)) + body
    out = [rec(0x0809, struct.pack("<HHHH", 0x0600, 0x10, 0, 0) + b"\0" * 8)]
    for j, name in enumerate(names):
        out.append(rec(0x0204, struct.pack("<HHHHB", 0, j, 0, len(name), 0) + name.encode()))
    for i, row in enumerate(rows):
        for j, v in enumerate(row):
            out.append(rec(0x0203, struct.pack("<HHHd", i + 1, j, 0, v)))
    out.append(rec(0x000A, b""))
    with open("data.xls", "wb") as f:
        f.write(b"".join(out))
