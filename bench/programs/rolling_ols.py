import sys
import numpy as np
n = int(sys.argv[1]) if len(sys.argv) > 1 else 20000
t = np.arange(1, n + 100, dtype=np.float64)
X = np.column_stack([np.ones_like(t), np.sin(0.1 * t), np.cos(0.37 * t) + 0.001 * t, np.sin(t * t)])
y = X @ np.array([1, 0.5, -0.3, 0.2]) + 0.1 * np.sin(1.7 * t * t)
b = np.empty(n)
for i in range(n):
    b[i] = np.linalg.lstsq(X[i:i + 100], y[i:i + 100], rcond=None)[0][1]
print("%.10g" % b[-1])
