import sys
import numpy as np
n = int(sys.argv[1]) if len(sys.argv) > 1 else 10000000
x = np.arange(1, n + 1, dtype=np.float64)
z = x + 1
y = 2 * x + np.log(z)
print("%13.5g" % y.sum())
