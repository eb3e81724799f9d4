#!/usr/bin/python3
# Log-gamma near its zeros at 1 and 2 (both sides) and elsewhere, for the
# relative accuracy of LogGamma (%LNGAMMA) where the value itself is small.
# Made with Debian python3-mpmath 1.2.1 at 60 digits:
#   /usr/bin/python3 make_lngamma_reference.py > lngamma_reference.csv
# Each row: the argument as the double it is (17 digits, read back exactly)
# and log|Gamma(x)| of that very double to 25 digits. The argument is the
# double, not the decimal it came from: 1.0+1.0E-10 in double precision is
# 1 + 1.00000008274e-10, and log-gamma of it differs from log-gamma of
# 1 + 1e-10 in the eighth digit, a difference no function of the double can
# remove.
import sys

import mpmath
from mpmath import mp, mpf

mp.dps = 60
assert mpmath.__version__ == "1.2.1", mpmath.__version__

points = []
for base in (1.0, 2.0):
    for k in range(1, 16):
        d = 10.0 ** -k
        points += [base + d, base - d]
    for d in (2.2e-16, 4.4e-16, 3e-3, 0.25, 0.5):
        points += [base + d, base - d]
points += [1.0 + 1.0e-10, 2.0 - 1.0e-10]
points += [1e-300, 1e-10, 0.001, 0.3, 1.4616321449683622, 2.5, 3.0, 7.5, 10.0, 100.5,
           1e5, 1e15, 1e300, -0.5, -1.5, -2.5, -2.45, -2.75, -3.15, -0.999999, -1.000001, -10.3]
points = sorted(set(points))

out = sys.stdout
out.write("# mpmath %s, mp.dps=60: x,lngamma\n" % mpmath.__version__)
out.write("x,lngamma\n")
for x in points:
    v = mpmath.log(abs(mpmath.gamma(mpf(x))))
    out.write("%s,%s\n" % (repr(x), mp.nstr(v, 25, min_fixed=1, max_fixed=0)))
