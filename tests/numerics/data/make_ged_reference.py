#!/usr/bin/python3
# Unit-variance GED distribution function and quantiles, shape c (1 = normal,
# 2 = Laplace): F(x) = 1/2 + sign(x)/2 P(c/2, |x/lam|^(2/c)/2) with
# lam = sqrt(2^-c Gamma(c/2)/Gamma(3c/2)).
# Made with Debian python3-mpmath 1.2.1:
#   /usr/bin/python3 make_ged_reference.py > ged_reference.txt
# Lines: GedCdf x c value / InverseGed p c value.
import mpmath
from mpmath import mp, mpf, sqrt, gamma, gammainc, sign, fabs
mp.dps = 40

def ged_cdf(x, c):
    lam = sqrt(mpf(2) ** (-c) * gamma(c / 2) / gamma(3 * c / 2))
    z = x / lam
    P = gammainc(c / 2, 0, fabs(z) ** (2 / c) / 2, regularized=True)
    return mpf(1) / 2 + sign(x) * P / 2

print("# mpmath %s" % mpmath.__version__)
for c in [mpf("0.5"), mpf(1), mpf("1.5"), mpf(2), mpf(3)]:
    for x in ["-4", "-1.3", "-0.2", "0.05", "0.7", "2", "6.5"]:
        x = mpf(float(x))  # the double the test passes
        print("GedCdf %s %s %s" % (mp.nstr(x, 17), mp.nstr(c, 17), mp.nstr(ged_cdf(x, c), 17)))
    for p in ["0.001", "0.1", "0.45", "0.6", "0.975", "0.99999"]:
        p = mpf(float(p))
        lo, hi = mpf(-200), mpf(200)
        for _ in range(200):
            mid = (lo + hi) / 2
            if ged_cdf(mid, c) < p:
                lo = mid
            else:
                hi = mid
        r = (lo + hi) / 2
        print("InverseGed %s %s %s" % (mp.nstr(p, 17), mp.nstr(c, 17), mp.nstr(r, 17)))
