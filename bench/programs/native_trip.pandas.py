# The same frame as native_trip's N series of 200 values (column Vk holds
# k/2 + t/8 for t = 1..200), written with to_pickle and read back.
import sys

import numpy as np
import pandas as pd

n = int(sys.argv[1])
t = np.arange(1, 201, dtype=np.float64)
frame = pd.DataFrame({"V%d" % k: k * 0.5 + t * 0.125 for k in range(1, n + 1)})
frame.to_pickle("big.pkl")
back = pd.read_pickle("big.pkl")
middle = (n + 1) // 2
print("RESULT", " ".join("%.17g" % back["V%d" % k].sum() for k in (1, middle, n)))
