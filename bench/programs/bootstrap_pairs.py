# Twin of bootstrap_pairs.prg: numpy's least squares (the normal equations,
# as gretl's mols) on N pairs resamples of the same 10,000 entries, the loop
# timed alone.
import sys
import time
import numpy as np

n = int(sys.argv[1]) if len(sys.argv) > 1 else 1000
t = np.arange(1, 10001, dtype=np.float64)
X = np.column_stack([np.ones_like(t), np.sin(0.1 * t), np.cos(0.37 * t) + 0.0001 * t, np.sin(t * t), np.sin(1.3 * t)])
y = X @ np.array([1, 0.5, -0.3, 0.2, 0.1]) + 0.5 * np.sin(1.7 * t * t)
rng = np.random.default_rng(20240101)
b = np.empty((n, 5))
start = time.perf_counter()
for i in range(n):
    d = rng.integers(0, 10000, 10000)
    xd = X[d]
    b[i] = np.linalg.solve(xd.T @ xd, xd.T @ y[d])
elapsed = time.perf_counter() - start
s = b.std(axis=0, ddof=1)
print("RESULT %.17g %.17g %.17g %.17g" % (s[1], s[2], s[3], s[4]))
print("SECONDS %.6f" % elapsed)
