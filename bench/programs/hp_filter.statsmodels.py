import sys
import time
import numpy as np
import statsmodels.api as sm
n = int(sys.argv[1]) if len(sys.argv) > 1 else 1000000
t = np.arange(1, n + 1, dtype=np.float64)
y = np.sin(t / 100) * 10 + 0.001 * t + np.cos(t * 0.37)
start = time.perf_counter()
cycle, trend = sm.tsa.filters.hpfilter(y, 1600)
print("SECONDS %.6f" % (time.perf_counter() - start))
print("RESULT %.17g %.17g %.17g" % (trend[0], trend[n // 2 - 1], trend[n - 1]))
