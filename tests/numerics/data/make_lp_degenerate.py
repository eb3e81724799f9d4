# Degenerate linear programs for tests/numerics/optim/lpqp_test.cpp: small
# integer coefficients and right-hand sides that are mostly 0, so that many
# bases share a vertex and a simplex method without an anti-cycling rule can
# cycle, in phase 1 above all. Run from this folder with Debian's Python
# (python3-scipy 1.10.1):
#   /usr/bin/python3 make_lp_degenerate.py > lp_degenerate.txt
# Each line: n m e ge nn status f, then c, A (column-major) and b. Rows are
# ordered as in make_lp_reference.py (e equalities, <= rows, ge >= rows; the
# first nn variables >= 0). status: 0 optimal with minimum f, 2 infeasible,
# 3 unbounded (scipy's codes; f is 0 unless optimal). The right-hand sides
# of inequality rows are >= 0, as the instruction demands.
import numpy as np
import scipy
from scipy.optimize import linprog

rng = np.random.default_rng(20261215)
print(f"# scipy {scipy.__version__} linprog(method='highs')")
fmt = lambda v: " ".join("%.17g" % float(t) for t in v)
counts = {0: 0, 2: 0, 3: 0}
while sum(counts.values()) < 200:
    n = int(rng.integers(2, 8))
    m = int(rng.integers(2, 9))
    e = int(rng.integers(0, min(m, n) + 1))
    ge = int(rng.integers(0, m - e + 1))
    nn = n if rng.random() < 0.75 else int(rng.integers(0, n))
    A = rng.integers(-2, 3, size=(m, n)).astype(float)
    b = np.where(rng.random(m) < 0.7, 0.0, rng.integers(1, 4, size=m).astype(float))
    b[:e] *= rng.choice([-1.0, 1.0], size=e)
    c = rng.integers(-3, 4, size=n).astype(float)
    le = m - e - ge
    ub = list(range(e, m))
    sign = np.array([1.0] * le + [-1.0] * ge)
    res = linprog(c, A_ub=(A[ub].T * sign).T if ub else None, b_ub=b[ub] * sign if ub else None,
                  A_eq=A[:e] if e else None, b_eq=b[:e] if e else None,
                  bounds=[(0, None)] * nn + [(None, None)] * (n - nn), method="highs")
    if res.status not in counts or counts[res.status] >= {0: 90, 2: 70, 3: 40}[res.status]:
        continue
    counts[res.status] += 1
    f = res.fun if res.status == 0 else 0.0
    print(n, m, e, ge, nn, res.status, "%.17g" % f, "|", fmt(c), "|", fmt(A.flatten(order="F")), "|", fmt(b))
