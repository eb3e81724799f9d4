# The twin of var_forecast.prg: statsmodels' forecast(y[-4:], 8), mse(8) and
# irf(24) N times for a VAR(4) of six variables on 400 entries made the same
# way (fit excluded).
import sys
import time
import numpy as np
from statsmodels.tsa.api import VAR

n = int(sys.argv[1]) if len(sys.argv) > 1 else 1000
rng = np.random.default_rng(4747)
e = rng.standard_normal((400, 6))
shock = e + 0.3 * np.roll(e, -1, axis=1)
phi = np.array([0.5, 0.4, 0.3, 0.2, 0.1, 0.6])
y = np.zeros((400, 6))
y[0] = shock[0]
for t in range(1, 400):
    y[t] = phi * y[t - 1] + shock[t]
fit = VAR(y).fit(4)
start = time.perf_counter()
for i in range(n):
    fc = fit.forecast(y[-4:], 8)
    se = np.sqrt(np.diagonal(fit.mse(8), axis1=1, axis2=2))
    irf = fit.irf(24)
elapsed = time.perf_counter() - start
print(fc[-1, 0], se[-1, 0])
print("SECONDS %.6f" % elapsed)
