import sys
import time
import numpy as np
n = int(sys.argv[1]) if len(sys.argv) > 1 else 1048576
t = np.arange(1, n + 1, dtype=np.float64)
x = np.sin(0.37 * t) + 0.001 * t
start = time.perf_counter()
# The periodogram, smoothed by a circular flat window that leaves frequency
# zero out, by cumulative sums.
p = np.abs(np.fft.fft(x)) ** 2 / n
w = int(0.75 * np.sqrt(n))
w += 1 - w % 2
m = w // 2
ext = np.concatenate((p[n - m:], p, p[:m]))
counts = np.ones(n + 2 * m)
for zero in (m, m + n):
    if zero < n + 2 * m:
        ext[zero] = 0.0
        counts[zero] = 0.0
s = np.concatenate(([0.0], np.cumsum(ext)))
c = np.concatenate(([0.0], np.cumsum(counts)))
smooth = (s[w:] - s[:-w]) / (c[w:] - c[:-w])
seconds = time.perf_counter() - start
print("%13.5g %13.5g" % (w, smooth[n // 2 - 1]))
print("SECONDS %.6f" % seconds)
