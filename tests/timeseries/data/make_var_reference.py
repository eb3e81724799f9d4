#!/usr/bin/python3
# Reference values of the VAR goldens (tests/programs/var_*.prg) and the data
# they read. Made with Debian's python3-statsmodels 0.13.5 and python3-numpy
# 1.24.2 (the R half, lm and anova, is make_var_reference.R):
#   /usr/bin/python3 make_var_reference.py > var_reference_py.txt
# Writes macrodata.csv (statsmodels' bundled macrodata: DATE, REALGDP,
# REALCONS, REALINV for 1959Q1-2009Q3, as pandas writes it) into the
# companion folder of every golden that reads it, and synthetic.csv, a seeded
# pair of 40 entries, for the updating invariants.
import pathlib
import numpy as np
import pandas as pd
from statsmodels.datasets import macrodata
from statsmodels.tsa.api import VAR

here = pathlib.Path(__file__).resolve().parent
programs = here.parent.parent / "programs"


def out(name, x):
    print(name, " ".join("%.17g" % v for v in np.ravel(x)))


d = macrodata.load_pandas().data
quarters = pd.PeriodIndex(year=d.year.astype(int), quarter=d.quarter.astype(int), freq="Q")
levels = pd.DataFrame({"REALGDP": d.realgdp.values, "REALCONS": d.realcons.values,
                       "REALINV": d.realinv.values}, index=quarters)
levels.index.name = "DATE"
for golden in ("var_estimate", "var_prior", "var_kalman", "var_vecm"):
    folder = programs / (golden + ".files")
    folder.mkdir(exist_ok=True)
    levels.to_csv(folder / "macrodata.csv")
levels.to_csv(here / "macrodata.csv")

# Growth rates as the programs set them: 400*LOG(X/X{1}); entry 1 is 1959Q1.
growth = np.column_stack([400 * np.log(levels[c].values[1:] / levels[c].values[:-1])
                          for c in ("REALGDP", "REALCONS", "REALINV")])   # from 1959Q2
n, p = 3, 2


def design(y, first, last):
    """Rows first..last (indices into y) of the VAR regressors in the
    program's order: each variable at lags 1..p, then the constant."""
    rows = []
    for t in range(first, last + 1):
        rows.append([y[t - l, j] for j in range(n) for l in range(1, p + 1)] + [1.0])
    return np.array(rows), y[first:last + 1]


# Least squares on 1959Q4-2009Q3 (T = 200).
T = growth.shape[0] - p
X, Y = design(growth, p, growth.shape[0] - 1)
fit = VAR(growth).fit(p)
order = [1 + j + n * (l - 1) for j in range(n) for l in range(1, p + 1)] + [0]   # statsmodels: const, lag 1, lag 2
B = fit.params[order, :]
out("ols_nobs", T)
out("ols_b", B.T)                         # equation by equation
out("ols_logl", fit.llf)
out("ols_sigma", fit.sigma_u_mle)
out("ols_sigma_31", fit.sigma_u_mle[2, 0])
out("ols_logdet", np.linalg.slogdet(fit.sigma_u_mle)[1])
lagsums = np.eye(n) - sum(fit.coefs[l] for l in range(p))
out("ols_lagsums", lagsums.T)             # column by column
XXi = np.linalg.inv(X.T @ X)
out("ols_xx_11", XXi[0, 0])

# Mixed estimation with a symmetric prior: tightness 0.2, harmonic decay 1,
# other's weight 0.5, mean 1, as the augmented regression of Theil.
tight, decay, other, mean = 0.2, 1.0, 0.5, 1.0
w = np.full((n, n), other) + (1 - other) * np.eye(n)
lags = np.arange(1, p + 1)
K = X.shape[1]
s = np.zeros(n)
for j in range(n):
    own = np.column_stack([X[:, j * p:(j + 1) * p], X[:, -1]])
    r = Y[:, j] - own @ np.linalg.lstsq(own, Y[:, j], rcond=None)[0]
    s[j] = np.sqrt(r @ r / T)
E = np.zeros((K + 1, n))
Bm = np.zeros((K, n))
for i in range(n):
    e = np.zeros(K)
    for j in range(n):
        for k in range(p):
            e[j * p + k] = s[j] / (tight * w[i][j] / lags[k] ** decay)
    m = np.zeros(K)
    m[i * p] = s[i] * mean / (tight * w[i][i])
    E[:K, i] = e
    E[K, i] = s[i] * mean / (tight * w[i][i])
    Bm[:, i] = np.linalg.lstsq(np.vstack([X, np.diag(e)]), np.hstack([Y[:, i], m]), rcond=None)[0]
    if i == 0:
        out("prior_xx_11", np.linalg.inv(X.T @ X + np.diag(e ** 2))[0, 0])
out("prior_scale", s)
out("prior_dummies", E.T)                 # column by column
out("prior_b", Bm.T)

# Kalman updating: least squares to 2008Q3, then one entry at a time to
# 2009Q3; the last update's recursive residual e / sqrt(1 + x'Px) with P and
# b from the sample to 2009Q2.
Xs, Ys = X[:-1], Y[:-1]
P = np.linalg.inv(Xs.T @ Xs)
b = P @ Xs.T @ Ys[:, 0]
x = X[-1]
out("kalman_xx_11", XXi[0, 0])
out("kalman_recursive", (Y[-1, 0] - x @ b) / np.sqrt(1 + x @ P @ x))
out("kalman_drop_b", b)

# Error correction: logs of the levels, 3 lags in levels, the identity
# LCONS = LGDP normalised to LGDP - LCONS at lag 1.
lv = np.log(levels[["REALGDP", "REALCONS"]].values)
dl = np.diff(lv, axis=0)                  # dl[k] = lv[k+1] - lv[k]
L = 3
rows, dep = [], []
for t in range(L, lv.shape[0]):           # the first usable entry is 1959Q4
    rows.append([dl[t - 1 - k, v] for v in range(2) for k in range(1, L)] + [1.0, lv[t - 1, 0] - lv[t - 1, 1]])
    dep.append(dl[t - 1])
Xe, Ye = np.array(rows), np.array(dep)
Be = np.linalg.lstsq(Xe, Ye, rcond=None)[0]
Re = Ye - Xe @ Be
Te = Xe.shape[0]
Se = Re.T @ Re / Te
out("vecm_nobs", Te)
out("vecm_b", Be.T)
out("vecm_logl", -2 * Te * 0.9189385332046728 - Te / 2 * (2 + np.linalg.slogdet(Se)[1]))

# The synthetic pair: a stable VAR(1) from a seeded generator.
rng = np.random.default_rng(4747)
z = np.zeros((40, 2))
for t in range(1, 40):
    z[t] = [0.5 * z[t - 1, 0] + 0.2 * z[t - 1, 1], -0.3 * z[t - 1, 0] + 0.4 * z[t - 1, 1]] + rng.standard_normal(2)
pd.DataFrame({"Y1": z[:, 0], "Y2": z[:, 1]}).to_csv(programs / "var_kalman.files" / "synthetic.csv", index=False)
