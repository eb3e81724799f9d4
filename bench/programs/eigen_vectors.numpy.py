# numpy's eigh (LAPACK) on the matrix of eigen_vectors.prg and eigen_vectors_2000.prg (the size is the first argument); its own time.
import sys
import time
import numpy as np
n = int(sys.argv[1]) if len(sys.argv) > 1 else 1000
i = np.arange(1, n + 1)[:, None]
j = np.arange(1, n + 1)[None, :]
a = np.sin(i * j + i + j)
t = time.perf_counter()
w, v = np.linalg.eigh(a)
print("SECONDS %.6f" % (time.perf_counter() - t))
w = w[::-1]
print("RESULT %.17g %.17g %.17g" % (w[0], w[n // 4 - 1], w[n - 1]))
