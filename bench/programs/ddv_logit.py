# Twin of ddv_logit.prg: statsmodels' Logit (Newton) on the same N entries, timed alone.
import sys
import time
import numpy as np
import statsmodels.api as sm

n = int(sys.argv[1]) if len(sys.argv) > 1 else 1000000
t = np.arange(1, n + 1, dtype=float)
X = np.column_stack([np.sin(a * t) for a in (1.1, 1.3, 1.7, 1.9, 2.3, 2.9, 3.1, 3.7, 4.1)])
eta = (0.3 + 0.2 * X[:, 0:3].sum(1) - 0.3 * X[:, 3:5].sum(1) + 0.5 * (X[:, 5] - X[:, 6]) + 0.1 * X[:, 7:9].sum(1)
       + 2 * np.sin(0.37 * t * t))
y = (eta > 0).astype(float)
start = time.perf_counter()
r = sm.Logit(y, sm.add_constant(X)).fit(disp=0)
print("SECONDS %.6f" % (time.perf_counter() - start))
print("RESULT", " ".join("%.17g" % v for v in r.params), "%.17g" % r.llf, int(r.mle_retvals["converged"]))
