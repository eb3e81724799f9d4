# The twin of var_estimate.prg: statsmodels' VAR(y).fit(4) N times on a
# six-variable series of 2,000 entries made the same way.
import sys
import time
import numpy as np
from statsmodels.tsa.api import VAR

n = int(sys.argv[1]) if len(sys.argv) > 1 else 200
rng = np.random.default_rng(4747)
e = rng.standard_normal((2000, 6))
shock = e + 0.3 * np.roll(e, -1, axis=1)
phi = np.array([0.5, 0.4, 0.3, 0.2, 0.1, 0.6])
y = np.zeros((2000, 6))
y[0] = shock[0]
for t in range(1, 2000):
    y[t] = phi * y[t - 1] + shock[t]
start = time.perf_counter()
for i in range(n):
    fit = VAR(y).fit(4)
elapsed = time.perf_counter() - start
print(fit.nobs, fit.params.size)
print("SECONDS %.6f" % elapsed)
