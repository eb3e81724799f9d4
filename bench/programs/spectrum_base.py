import sys
import numpy as np
n = int(sys.argv[1]) if len(sys.argv) > 1 else 1048576
t = np.arange(1, n + 1, dtype=np.float64)
x = np.sin(0.37 * t) + 0.001 * t
print("%13.5g" % x[-1])
