"""Numerical-Hessian references of covariance_hessian.prg: for each model the
maximum of the likelihood (or minimum of the criterion) that the program's
instruction maximises, written out here in numpy/scipy (statsmodels 0.13.5 for
the state-space model), and the standard errors from the inverse of its
Hessian by central differences, Richardson-extrapolated over two steps
(errors of order h^4), checked against a second pair of steps. Run after
make_covariance_reference.R, from tests/programs:
    /usr/bin/python3 make_covariance_reference.py
Writes covariance_hessian.files/: garch_t.csv, maximize_probit.csv,
dlm_nile.csv, boxjenk_css_hessian.csv, nlsystem_constrained.csv, each with
the columns EST, SE and a scalar (log L, or the criterion) repeated.
"""
import math
import os

import numpy as np
from scipy import optimize, signal, special, stats

DIR = "covariance_hessian.files"


def read(name):
    with open(os.path.join(DIR, name)) as f:
        header = f.readline().strip().split(",")
        rows = [[float(v) for v in line.split(",")] for line in f if line.strip()]
    data = np.array(rows)
    return {h: data[:, i] for i, h in enumerate(header)}


def hessian(f, x, scale):
    """Central second differences at steps scale*h and scale*h/2, extrapolated."""
    x = np.asarray(x, float)
    n = len(x)
    h0 = scale * np.maximum(np.abs(x), 1e-2)

    def at(h):
        H = np.zeros((n, n))
        f0 = f(x)
        for i in range(n):
            e = np.zeros(n)
            e[i] = h[i]
            H[i, i] = (f(x + e) - 2 * f0 + f(x - e)) / h[i] ** 2
            for j in range(i):
                d = np.zeros(n)
                d[j] = h[j]
                H[i, j] = H[j, i] = (f(x + e + d) - f(x + e - d) - f(x - e + d) + f(x - e - d)) / (4 * h[i] * h[j])
        return H

    return (4 * at(h0 / 2) - at(h0)) / 3


def checked_hessian(f, x):
    a, b = hessian(f, x, 1e-3), hessian(f, x, 3e-4)
    se_a, se_b = np.sqrt(np.diag(np.linalg.inv(a))), np.sqrt(np.diag(np.linalg.inv(b)))
    assert np.max(np.abs(se_a / se_b - 1)) < 1e-6, (se_a, se_b)
    return a


def polish(f, x, rounds=6):
    """Newton steps on the difference Hessian and central gradient from a near optimum."""
    x = np.asarray(x, float)
    for _ in range(rounds):
        h = 1e-6 * np.maximum(np.abs(x), 1e-2)
        g = np.array([(f(x + h[i] * np.eye(len(x))[i]) - f(x - h[i] * np.eye(len(x))[i])) / (2 * h[i])
                      for i in range(len(x))])
        x = x - np.linalg.solve(hessian(f, x, 1e-3), g)
    return x


def write(name, est, se, value):
    with open(os.path.join(DIR, name), "w") as out:
        out.write("EST,SE,VALUE\n")
        for e, s in zip(est, se):
            out.write("%.17g,%.17g,%.17g\n" % (e, s, value))
    print(name, "estimates", list(est), "se", list(se), "value", repr(value))


# GARCH(1,1) with standardised t errors on the DEM/GBP returns, the variance
# recursion started from the sample variance about the mean (as GARCH does).
r = read("dem2gbp.csv")["R"]
T = len(r)
S = np.mean((r - r.mean()) ** 2)


def garch_minus_logl(p):
    mu, c, a, b, nu = p
    if nu <= 2 or c <= 0 or a < 0 or b < 0:
        return math.inf
    u = r - mu
    x = np.concatenate(([S], u[:-1] ** 2))
    h = signal.lfilter([1.0], [1.0, -b], c + a * x, zi=[b * S])[0]
    if np.any(h <= 0):
        return math.inf
    q = u * u / h
    ll = (special.gammaln((1 + nu) / 2) - special.gammaln(nu / 2) - 0.5 * math.log(math.pi) - 0.5 * np.log(h)
          - 0.5 * math.log((nu - 2) / nu) + nu / 2 * math.log(nu) - (1 + nu) / 2 * np.log(nu + q * nu / (nu - 2)))
    return -np.sum(ll)


fg = read("garch_fgarch.csv")["FEST"]
x = optimize.minimize(garch_minus_logl, fg, method="Nelder-Mead",
                      options={"xatol": 1e-10, "fatol": 1e-12, "maxiter": 20000, "maxfev": 40000}).x
x = polish(garch_minus_logl, x)
H = checked_hessian(garch_minus_logl, x)
write("garch_t.csv", x, np.sqrt(np.diag(np.linalg.inv(H))), -garch_minus_logl(x))

# The probit of vs on mpg (mtcars) as a sum of log probabilities.
mt = read("mtcars.csv")
vs, mpg = mt["VS"], mt["MPG"]


def probit_minus_logl(b):
    z = b[0] + b[1] * mpg
    return -np.sum(vs * stats.norm.logcdf(z) + (1 - vs) * stats.norm.logcdf(-z))


x = optimize.minimize(probit_minus_logl, [0.0, 0.0], method="BFGS", options={"gtol": 1e-10}).x
x = polish(probit_minus_logl, x)
H = checked_hessian(probit_minus_logl, x)
# The analytic Hessian agrees.
z = x[0] + x[1] * mpg
lam1 = stats.norm.pdf(z) / stats.norm.cdf(z)
lam0 = -stats.norm.pdf(z) / stats.norm.cdf(-z)
w = np.where(vs == 1, lam1 * (lam1 + z), lam0 * (lam0 + z))
X = np.column_stack([np.ones_like(mpg), mpg])
assert np.max(np.abs(H / (X.T @ (w[:, None] * X)) - 1)) < 1e-7
write("maximize_probit.csv", x, np.sqrt(np.diag(np.linalg.inv(H))), -probit_minus_logl(x))

# The local level model of Nile over the log variances, exact diffuse start
# (statsmodels); its log likelihood counts -log(2 pi)/2 for the diffuse first
# entry, which DLM's does not.
import statsmodels.api as sm  # noqa: E402

nile = read("nile.csv")["NILE"]
level = sm.tsa.UnobservedComponents(nile, "llevel", use_exact_diffuse=True)


def dlm_minus_logl(p):
    return -level.loglike(np.exp(p))


x = optimize.minimize(dlm_minus_logl, [9.0, 7.0], method="BFGS", options={"gtol": 1e-10}).x
x = polish(dlm_minus_logl, x)
H = checked_hessian(dlm_minus_logl, x)
write("dlm_nile.csv", x, np.sqrt(np.diag(np.linalg.inv(H))), -dlm_minus_logl(x) + 0.5 * math.log(2 * math.pi))

# Conditional least squares for the ARMA(1,1) with a mean of lh: residuals
# from the second entry with a zero presample residual. BOXJENK reports
# SEESQ times twice the inverse Hessian of the sum of squares, SEESQ the sum
# over the residuals less the three coefficients.
lh = read("lh.csv")["LH"]


def css(p):
    mean, phi, theta = p
    w = lh - mean
    e = np.zeros(len(lh))
    for t in range(1, len(lh)):
        e[t] = w[t] - phi * w[t - 1] - theta * e[t - 1]
    return np.sum(e[1:] ** 2)


x = optimize.minimize(css, read("boxjenk_css.csv")["REST"], method="BFGS", options={"gtol": 1e-12}).x
x = polish(css, x)
H = checked_hessian(css, x)
seesq = css(x) / (len(lh) - 1 - 3)
write("boxjenk_css_hessian.csv", x, np.sqrt(np.diag(seesq * 2 * np.linalg.inv(H))), css(x))

# A two-equation nonlinear system by iterated SUR, the rates constrained
# equal: MPG = A1 exp(G1 (HP - 150)/100), QSEC = A2 exp(G2 (HP - 150)/100),
# G1 = G2. The criterion is sum u_t' S^-1 u_t with S the residual covariance
# (divisor T) at the estimates; the covariance of the constrained estimates
# is twice the inverse Hessian of the criterion in the free parameters
# (A1, A2, G), carried to (A1, G1, A2, G2) by G1 = G2 = G.
hp, qsec = mt["HP"], mt["QSEC"]


def residuals(p):
    a1, a2, g = p
    rate = np.exp(g * (hp - 150) / 100)
    return np.column_stack([mpg - a1 * rate, qsec - a2 * rate])


def criterion(p, Sinv):
    u = residuals(p)
    return np.einsum("ti,ij,tj->", u, Sinv, u)


p = np.array([20.0, 17.0, -0.3])
Sinv = np.eye(2)
for _ in range(200):
    p = optimize.minimize(criterion, p, args=(Sinv,), method="BFGS", options={"gtol": 1e-11}).x
    u = residuals(p)
    new = np.linalg.inv(u.T @ u / len(mpg))
    if np.max(np.abs(new - Sinv)) < 1e-14 * np.max(np.abs(Sinv)):
        break
    Sinv = new
p = polish(lambda q: criterion(q, Sinv), p)
H = checked_hessian(lambda q: criterion(q, Sinv), p)
J = np.zeros((4, 3))
for row, col in [(0, 0), (1, 2), (2, 1), (3, 2)]:
    J[row, col] = 1
cov = J @ (2 * np.linalg.inv(H)) @ J.T
write("nlsystem_constrained.csv", J @ p, np.sqrt(np.diag(cov)), criterion(p, Sinv))
