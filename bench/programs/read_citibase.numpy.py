import sys

import numpy as np

# The same data set as numpy reads it: the key file's records, the index's
# ranges and positions, each series' floats widened to doubles.
n = int(sys.argv[1]) if len(sys.argv) > 1 else 1000
records = {}
with open("CITI.KEY") as f:
    for line in f:
        name, rec = line.split()[:2]
        records[name] = int(rec)
index = np.fromfile("CITI.IND", dtype=np.dtype([("code", "u1"), ("pad", "u1"), ("start", "<u2"), ("end", "<u2"),
                                                 ("pad2", "u2"), ("pos", "<u4"), ("desc", "S72")]))
data = np.fromfile("CITI.DB", dtype="<f4")
series = {}
for name, rec in records.items():
    r = index[rec - 1]
    count = ((r["end"] // 100) - (r["start"] // 100)) * 12 + r["end"] % 100 - r["start"] % 100 + 1
    series[name] = data[r["pos"] - 1:r["pos"] - 1 + count].astype(np.float64)
print(series["S1"][-1])
