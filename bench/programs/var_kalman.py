# The twin of var_kalman.prg: least squares on the first 1,000 entries of a
# six-variable VAR(4) with a constant, then N recursive updates in numpy, one
# entry each.
import sys
import time
import numpy as np

n = int(sys.argv[1]) if len(sys.argv) > 1 else 1000
rng = np.random.default_rng(4747)
T = n + 1000
e = rng.standard_normal((T, 6))
shock = e + 0.3 * np.roll(e, -1, axis=1)
phi = np.array([0.5, 0.4, 0.3, 0.2, 0.1, 0.6])
y = np.zeros((T, 6))
y[0] = shock[0]
for t in range(1, T):
    y[t] = phi * y[t - 1] + shock[t]
p = 4
X = np.column_stack([y[p - l:T - l, j] for j in range(6) for l in range(1, p + 1)] + [np.ones(T - p)])
Y = y[p:]
first = 995   # entries 5 to 999
P = np.linalg.inv(X[:first].T @ X[:first])
B = P @ X[:first].T @ Y[:first]
start = time.perf_counter()
for t in range(first, first + n):
    x = X[t]
    Px = P @ x
    f = 1.0 + x @ Px
    P -= np.outer(Px, Px) / f
    B += np.outer(Px, Y[t] - x @ B) / f
elapsed = time.perf_counter() - start
print(B[0, 0])
print("SECONDS %.6f" % elapsed)
