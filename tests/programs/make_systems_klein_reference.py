"""NLSYSTEM reference of systems_klein.prg: nonlinear system GMM with the
default weights on Klein's model I (systemfit's KleinI, the copy
make_systems_klein_reference.R writes), 1921-1941, by SciPy.

    cd tests/programs && python3 make_systems_klein_reference.py

(Python 3.11, NumPy 1.24.2, SciPy 1.10.1) writes
systems_klein.files/nls_ins.csv: columns B (A0 A1 A2 A3 B0 B1 B2 B3 C0 C1
LAM C3), SE, and S the criterion at the estimates, repeated.

The system: Klein's three equations, last year's output entering private
wages with the weight LAM relative to this year's,
    C  = A0 + A1 P + A2 P{1} + A3 W
    I  = B0 + B1 P + B2 P{1} + B3 K{1}
    WP = C0 + C1 (X + LAM X{1}) + C3 TREND,
instruments z = CONSTANT G TX WG TREND K{1} P{1} X{1} for every equation.
The moments are g(b) = sum_t u_t (x) z_t. The default weights are
rebuilt from the residuals at every iteration: V(b) = Sigma(b)^-1 (x)
(Z'Z)^-1 with Sigma(b) = U'U/T, the steps taken with V held. So the
estimates are the fixed point b = argmin_c g(c)'V(b)g(c): the script
minimises that hand-written criterion with V held (least squares on the
whitened moments), re-forms V at the minimum and repeats until b stops
moving. The covariance is (D'VD)^-1 with D = dg/db (analytic here) and the
criterion g'Vg, both at the fixed point.

This is not the continuously updated estimator that minimises
g(b)'V(b)g(b) with V moving inside the criterion; the script prints that
one too, for comparison, but the golden does not use it.
"""
import csv
import os

import numpy as np
from scipy.optimize import least_squares, minimize

HERE = os.path.dirname(os.path.abspath(__file__))
DIR = os.path.join(HERE, "systems_klein.files")

with open(os.path.join(DIR, "klein.csv")) as f:
    rows = list(csv.DictReader(f))
col = {k: np.array([float(r[k]) for r in rows]) for k in rows[0]}
now, lag = slice(1, None), slice(0, -1)  # 1921-1941 and the year before
C, I, WP = col["consump"][now], col["invest"][now], col["privWage"][now]
P, PL, W = col["corpProf"][now], col["corpProf"][lag], col["wages"][now]
KL, X, XL, TR = col["capitalLag"][now], col["gnp"][now], col["gnp"][lag], col["trend"][now]
G, TX, WG = col["govExp"][now], col["taxes"][now], col["govWage"][now]
T = len(C)
Z = np.column_stack([np.ones(T), G, TX, WG, TR, KL, PL, XL])
ZZinv = np.linalg.inv(Z.T @ Z)
NEQ, N = 3, 12
X1 = np.column_stack([np.ones(T), P, PL, W])
X2 = np.column_stack([np.ones(T), P, PL, KL])


def residuals(b):
    c0, c1, lam, c3 = b[8:]
    return np.column_stack([C - X1 @ b[0:4], I - X2 @ b[4:8], WP - c0 - c1 * (X + lam * XL) - c3 * TR])


def jacobian(b):
    """dU/db: T x NEQ x N."""
    c0, c1, lam, c3 = b[8:]
    J = np.zeros((T, NEQ, N))
    J[:, 0, 0:4], J[:, 1, 4:8] = -X1, -X2
    J[:, 2, 8], J[:, 2, 9], J[:, 2, 10], J[:, 2, 11] = -1, -(X + lam * XL), -c1 * XL, -TR
    return J


def moments(b):
    """g = sum_t u_t (x) z_t, equation outer, instrument inner."""
    return (residuals(b).T @ Z).ravel()


def moment_jacobian(b):
    return np.einsum("tin,tl->iln", jacobian(b), Z).reshape(NEQ * Z.shape[1], N)


def weights(b):
    U = residuals(b)
    return np.kron(np.linalg.inv(U.T @ U / T), ZZinv)


def minimise_held(b, V):
    L = np.linalg.cholesky(V)  # g'Vg = |L'g|^2
    fit = least_squares(lambda c: L.T @ moments(c), b, jac=lambda c: L.T @ moment_jacobian(c),
                        method="lm", xtol=1e-15, ftol=1e-15, gtol=1e-15, max_nfev=10000)
    # The criterion is flat at its minimum, so its stopping test leaves
    # about 1e-8 of a standard error; Gauss-Newton steps take that up.
    c = fit.x
    for _ in range(5):
        c = c - np.linalg.lstsq(L.T @ moment_jacobian(c), L.T @ moments(c), rcond=None)[0]
    return c


start = np.array([0, 0, 0, 0, 0, 0, 0, 0, 0, 0.5, 0.5, 0], dtype=float)
b = minimise_held(start, np.kron(np.eye(NEQ), ZZinv))
for _ in range(1000):
    new = minimise_held(b, weights(b))
    done = np.max(np.abs(new - b) / np.maximum(np.abs(b), 1)) < 1e-12
    b = new
    if done:
        break
V = weights(b)
g, D = moments(b), moment_jacobian(b)
f = g @ V @ g
se = np.sqrt(np.diag(np.linalg.inv(D.T @ V @ D)))
# At the fixed point the criterion's gradient with V held is 0.
# At the fixed point the Gauss-Newton step with V held is 0.
step = np.linalg.lstsq(np.linalg.cholesky(V).T @ D, np.linalg.cholesky(V).T @ g, rcond=None)[0]
assert np.max(np.abs(step) / se) < 1e-11, step / se

# Cross-check: in (A, B, C0, C1, C1 LAM, C3) the system is linear and the
# fixed point is iterated 3SLS in closed form.
blocks = [X1, X2, np.column_stack([np.ones(T), X, XL, TR])]
A = np.zeros((NEQ * Z.shape[1], N))
for i, Xi in enumerate(blocks):
    A[i * Z.shape[1]:(i + 1) * Z.shape[1], 4 * i:4 * i + 4] = Z.T @ Xi
g0 = np.concatenate([Z.T @ y for y in (C, I, WP)])
Vl = np.kron(np.eye(NEQ), ZZinv)
linear = np.linalg.solve(A.T @ Vl @ A, A.T @ Vl @ g0)
for _ in range(1000):
    U = np.column_stack([y - Xi @ linear[4 * i:4 * i + 4] for i, (y, Xi) in enumerate(zip((C, I, WP), blocks))])
    Vl = np.kron(np.linalg.inv(U.T @ U / T), ZZinv)
    new = np.linalg.solve(A.T @ Vl @ A, A.T @ Vl @ g0)
    done = np.max(np.abs(new - linear) / np.maximum(np.abs(linear), 1)) < 1e-12
    linear = new
    if done:
        break
mapped = np.concatenate([b[:10], [b[9] * b[10], b[11]]])
assert np.max(np.abs(mapped - linear) / np.abs(linear)) < 1e-9, mapped / linear - 1

with open(os.path.join(DIR, "nls_ins.csv"), "w") as out:
    out.write("B,SE,S\n")
    for x, s in zip(b, se):
        out.write(f"{x!r},{s!r},{f!r}\n")
print("fixed point", b, "\nse", se, "\ncriterion", f)

# For comparison only: the continuously updated estimator.
cue = minimize(lambda c: moments(c) @ weights(c) @ moments(c), b, method="BFGS",
               options={"gtol": 1e-10, "maxiter": 100000})
print("continuously updated", cue.x, "\ncriterion", cue.fun,
      "\nrelative difference", np.max(np.abs(cue.x - b) / np.abs(b)))
