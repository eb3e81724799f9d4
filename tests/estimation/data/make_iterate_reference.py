#!/usr/bin/python3
# Reference values of the ITERATE goldens (tests/programs/iterate_*.prg):
# the exact conditional-sum-of-squares fit of
#   y_t = b0 + b1 x_t + e_t + theta e_{t-1},  t = 2..61, e_1 = 0,
# its standard errors s^2 (J'J)^-1 with the exact recursive derivatives
# (s^2 = RSS / (60 - 3)) and the Ljung-Box Q of its residuals over 15 lags
# with one fitted parameter (R's Box.test(lag = 15, type = "Ljung",
# fitdf = 1)). Made with Debian's Python 3.11, numpy 1.24 and SciPy 1.10:
#   /usr/bin/python3 make_iterate_reference.py > iterate_reference.txt
import numpy as np
from scipy import optimize, stats

t = np.arange(1, 62, dtype=float)
x = np.cos(0.3 * t) + 0.05 * t
u = np.sin(1.3 * t * t)
y = 2 + 0.5 * x[1:] + u[1:] + 0.5 * u[:-1]
x = x[1:]
n = len(y)


def residuals(b):
    e = np.zeros(n)
    prev = 0.0
    for i in range(n):
        e[i] = y[i] - b[0] - b[1] * x[i] - b[2] * prev
        prev = e[i]
    return e


def jacobian(b):
    e = residuals(b)
    d = np.zeros((n, 3))
    prev_d = np.zeros(3)
    for i in range(n):
        row = np.array([1.0, x[i], e[i - 1] if i > 0 else 0.0])
        d[i] = -row - b[2] * prev_d
        prev_d = d[i]
    return d


fit = optimize.least_squares(residuals, [0.0, 0.0, 0.0], jac=jacobian, xtol=1e-15, ftol=1e-15, gtol=1e-15)
b = fit.x
# least_squares stops with a gradient of about 1e-7; Gauss-Newton steps take
# it to rounding level.
for _ in range(20):
    J = jacobian(b)
    b = b - np.linalg.solve(J.T @ J, J.T @ residuals(b))
e = residuals(b)
J = jacobian(b)
rss = float(e @ e)
cov = rss / (n - 3) * np.linalg.inv(J.T @ J)


def ljung_box(e, lags, fitted):
    c = e - e.mean()
    c0 = c @ c
    r = np.array([c[k:] @ c[:-k] / c0 for k in range(1, lags + 1)])
    q = n * (n + 2) * np.sum(r ** 2 / (n - np.arange(1, lags + 1)))
    return q, stats.chi2.sf(q, lags - fitted)


q, sig = ljung_box(e, 15, 1)
print("css_beta", " ".join(repr(float(v)) for v in b))
print("css_se", " ".join(repr(float(v)) for v in np.sqrt(np.diag(cov))))
print("css_rss", repr(rss))
print("css_q15", repr(float(q)), repr(float(sig)))
