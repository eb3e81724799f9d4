#!/usr/bin/python3
# Segment table of the normal generator: T[0] = Phi^-1(3/4),
# T[i] = Phi^-1(1 - 2^-(i+2)) - Phi^-1(1 - 2^-(i+1)), i = 1..59.
# Made with Debian python3-mpmath 1.2.1: /usr/bin/python3 make_normal_segments.py > normal_segments.txt
# Columns: index, value to 9 decimals (as the generator holds it), value to 20 digits.
from mpmath import mp, mpf, sqrt, erfinv
import mpmath
mp.dps = 50
def q(p):
    return sqrt(2) * erfinv(2 * p - 1)
T = [q(mpf(3) / 4)] + [q(1 - mpf(2) ** -(i + 2)) - q(1 - mpf(2) ** -(i + 1)) for i in range(1, 60)]
print("# mpmath %s" % mpmath.__version__)
for i, t in enumerate(T):
    print(i, "%.9f" % float(t), mp.nstr(t, 20))
