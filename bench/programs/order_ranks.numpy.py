# numpy's ranks (a stable argsort, inverted) of the values of order_ranks.prg (the size is the first argument); its own time.
import sys
import time
import numpy as np
n = int(sys.argv[1]) if len(sys.argv) > 1 else 10000000
t = np.arange(1, n + 1, dtype=np.float64)
x = t * np.sin(t)
start = time.perf_counter()
order = np.argsort(x, kind="stable")
r = np.empty(n)
r[order] = np.arange(1, n + 1, dtype=np.float64)
print("SECONDS %.6f" % (time.perf_counter() - start))
print("RESULT " + " ".join("%.17g" % r[i - 1] for i in (1, 2, n // 3, n // 2, n)))
