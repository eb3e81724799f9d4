# Hodrick-Prescott trends of the golden filters (Debian Python 3.11,
# python3-statsmodels 0.13.5): /usr/bin/python3 tests/programs/make_hp_reference.py
import numpy as np
from statsmodels.tsa.filters.hp_filter import hpfilter

t = np.arange(1, 41)
x = 100 + 0.5 * t + 3 * np.sin(2 * np.pi * t / 12) + np.mod(t, 5)
for lamb in (1600, 100):
    cycle, trend = hpfilter(x, lamb)
    print(lamb, "%.10f %.10f %.10f" % (trend[0], trend[19], trend[39]))
