import sys
import numpy as np
n = int(sys.argv[1]) if len(sys.argv) > 1 else 100000
s = 0.0
for i in range(1, n + 1):
    c = np.array([[1.0, 2.0, 3.0], [4.0, 5.0, 6.0], [7.0, 8.0, i]]) @ np.array([[1.0, 0.0, 1.0], [0.0, 1.0, 0.0], [1.0, 1.0, i]])
    s = s + c[2, 2]
print("%13.5g" % s)
