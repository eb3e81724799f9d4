# Verdicts on whether random binary outcomes separate, for
# tests/numerics/optim/separation_test.cpp. Run from this folder with
# Debian's Python (python3-scipy 1.10.1):
#   /usr/bin/python3 make_separation_reference.py > separation_reference.txt
# Each case: "case NAME R P VERDICT" (1 separated, 0 not) and a line "rows"
# with the R x P rows s x (s = +1 for a one, -1 for a zero), row by row.
# The verdict is scipy's HiGHS on max 1'A d subject to A d >= 0 and
# -1 <= d <= 1: separated when the optimum exceeds 1e-7. The regressors are
# a constant, dummies and small integers, so that ties, duplicate rows and
# collinear columns come up, and a few continuous columns.
import numpy as np
from scipy.optimize import linprog

rng = np.random.default_rng(20251217)


def verdict(A):
    R, P = A.shape
    res = linprog(-A.sum(axis=0), A_ub=-A, b_ub=np.zeros(R), bounds=[(-1, 1)] * P, method="highs")
    assert res.status == 0
    return -res.fun > 1e-7


count = 0
for kind in ("dummies", "integers", "continuous", "collinear"):
    for case in range(60):
        R = int(rng.integers(4, 60))
        P = int(rng.integers(2, 5))
        X = np.ones((R, P))
        for j in range(1, P):
            if kind == "dummies":
                X[:, j] = rng.integers(0, 2, R)
            elif kind == "integers":
                X[:, j] = rng.integers(-2, 3, R)
            else:
                X[:, j] = np.round(rng.normal(size=R), 3)
        if kind == "collinear" and P > 2:
            X[:, P - 1] = X[:, 1] - 2 * X[:, 0]
        # Outcomes from an index, with noise that falls from large to none
        # so that overlap, quasi-complete and complete separation all occur.
        b = rng.normal(size=P) * 2
        noise = [2.0, 0.5, 0.1, 0.0][case % 4]
        y = (X @ b + noise * rng.logistic(size=R) > 0).astype(int)
        if y.min() == y.max():
            y[0] = 1 - y[0]
        A = X * np.where(y == 1, 1.0, -1.0)[:, None]
        # Scaled columns, as the estimators hand them over.
        scale = np.abs(X).max(axis=0)
        A = A / np.where(scale > 0, scale, 1.0)
        print(f"case {kind}{case} {R} {P} {int(verdict(A))}")
        print("rows " + " ".join("%.17g" % v for v in A.ravel()))
        count += 1
