# Reference solutions for the linear programs of tests/numerics/optim/lpqp_test.cpp.
# Run from this folder with Debian's Python (python3-scipy 1.10.1):
#   /usr/bin/python3 make_lp_reference.py > lp_reference.txt
# Each problem: "problem NAME lp n m e ge nn", then the lines c, A (column-major),
# b, x, f and y. Rows are ordered: e equalities, then <= rows, then ge >= rows;
# the first nn variables are >= 0, the rest free. y is the change of the
# minimum per unit of b: scipy's marginals, negated on the >= rows (scipy sees
# them as -a'x <= -b).
import numpy as np
import scipy
from scipy.optimize import linprog


def solve(name, c, A, b, e, ge, nn):
    c = np.asarray(c, float)
    A = np.asarray(A, float).reshape(len(b), len(c))
    b = np.asarray(b, float)
    m, n = A.shape
    le = m - e - ge
    ub_rows = list(range(e, e + le)) + list(range(e + le, m))
    sign = np.array([1.0] * le + [-1.0] * ge)
    res = linprog(c, A_ub=(A[ub_rows].T * sign).T if ub_rows else None,
                  b_ub=b[ub_rows] * sign if ub_rows else None,
                  A_eq=A[:e] if e else None, b_eq=b[:e] if e else None,
                  bounds=[(0, None)] * nn + [(None, None)] * (n - nn), method="highs")
    if res.status != 0:
        return False
    y = np.concatenate([res.eqlin.marginals if e else [], res.ineqlin.marginals * sign if ub_rows else []])
    print(f"problem {name} lp {n} {m} {e} {ge} {nn}")
    fmt = lambda v: " ".join("%.17g" % float(t) for t in v)
    print("c", fmt(c))
    print("A", fmt(A.flatten(order="F")))
    print("b", fmt(b))
    print("x", fmt(res.x))
    print("f", "%.17g" % res.fun)
    print("y", fmt(y))
    return True


print(f"# scipy {scipy.__version__} linprog(method='highs')")
solve("wyndor", [-3, -5], [[1, 0], [0, 2], [3, 2]], [4, 12, 18], 0, 0, 2)
solve("equality_free", [1, 2, 3], [[1, 1, 1], [1, 0, -1]], [4, 1], 1, 0, 2)
solve("ge_rows", [2, 3], [[1, 1], [1, 3]], [4, 6], 0, 2, 2)
solve("negative_equality_rhs", [1, 1], [[1, -1]], [-1], 1, 0, 2)
solve("negative_le_rhs", [1, 2], [[-1, 0], [1, 1]], [-2, 5], 0, 0, 2)

# Random problems around a feasible point, with every kind of row and some
# free variables; only problems with a finite optimum are kept.
rng = np.random.default_rng(20261214)
kept = 0
while kept < 16:
    n = int(rng.integers(2, 7))
    m = int(rng.integers(1, 6))
    e = int(rng.integers(0, min(m, n - 1) + 1))
    ge = int(rng.integers(0, m - e + 1))
    nn = n if kept % 2 == 0 else int(rng.integers(0, n))
    A = np.round(rng.normal(size=(m, n)), 2)
    x0 = np.round(rng.uniform(0.2, 2, size=n), 2)
    slack = np.round(rng.uniform(0.1, 1, size=m), 2)
    b = A @ x0
    b[e:m - ge] += slack[e:m - ge]
    b[m - ge:] -= slack[m - ge:]
    if kept < 12:  # non-negative inequality right-hand sides, as the instruction demands
        if np.any(b[e:] < 0):
            continue
    b = np.round(b, 2)
    c = np.round(rng.normal(size=n), 2)
    if solve(f"random{kept}", c, A, b, e, ge, nn):
        kept += 1
