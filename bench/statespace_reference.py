#!/usr/bin/python3
# Times statsmodels on the problems of statespace_bench.cpp (Debian's
# python3-statsmodels 0.13.5):
#   /usr/bin/python3 bench/statespace_reference.py
import time

import numpy as np
import statsmodels.api as sm
from statsmodels.tsa.filters.hp_filter import hpfilter

rng = np.random.default_rng(7)
T = 1000000
y = np.cumsum(rng.standard_normal(T)) + 2 * rng.standard_normal(T)
m = sm.tsa.UnobservedComponents(y, "llevel", use_exact_diffuse=True)
start = time.perf_counter()
m.smooth([4.0, 1.0])
print("local level, filter and smoother, %d entries: %.2f s" % (T, time.perf_counter() - start))

start = time.perf_counter()
hpfilter(y[:100000], 1600)
print("Hodrick-Prescott trend, 100000 entries: %.2f s" % (time.perf_counter() - start))
