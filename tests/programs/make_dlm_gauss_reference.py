"""References of dlm_gauss.prg: DLM(METHOD=GAUSS), Gauss-Newton on the
filter's prediction errors, reaches the maximum likelihood, and its
covariance is the inverse of the information of the prediction errors,
sum over the entries of dv dv'/F + (dF/F)^2/2 with the derivatives at the
estimates (realised dv), and with the variance concentrated out that
information less its scale part. Computed here from statsmodels 0.13.5's
filter (the local level of Nile, exact diffuse start; its first entry adds
nothing) and from the ARMA(1,1) of lh written as its state-space form
(ergodic start), both with forward differences of step 1e-6 as the method
takes them. The estimates are the maxima by scipy (BFGS, gtol 1e-10; Nelder-Mead inside
the stationary and invertible region, then BFGS, for the ARMA).
Run from tests/programs:  /usr/bin/python3 make_dlm_gauss_reference.py
Writes dlm_gauss.files/nile_gauss.csv and lh_gauss.csv: EST, SE, and the
log likelihood repeated.
"""
import math
import os

import numpy as np
import statsmodels.api as sm
from scipy import optimize

DIR = "dlm_gauss.files"


def column(name):
    return np.loadtxt(os.path.join(DIR, name), skiprows=1)


def write(name, est, se, value):
    with open(os.path.join(DIR, name), "w") as out:
        out.write("EST,SE,VALUE\n")
        for e, s in zip(est, se):
            out.write("%.17g,%.17g,%.17g\n" % (e, s, value))
    print(name, list(est), list(se), value)


def information(errors, x, first, concentrated):
    """errors(x) -> (v, F) per entry; the Gauss-Newton matrix at x."""
    v0, F0 = errors(x)
    v0, F0 = v0[first:], F0[first:]
    w0, r0 = v0 / np.sqrt(F0), np.log(F0) / 2
    S, N = np.sum(w0 ** 2), len(w0)
    dw, dr = [], []
    for j in range(len(x)):
        e = np.zeros(len(x))
        e[j] = 1e-6
        v1, F1 = errors(x + e)
        v1, F1 = v1[first:], F1[first:]
        dw.append((v1 / np.sqrt(F1) - w0) / 1e-6)
        dr.append((np.log(F1) / 2 - r0) / 1e-6)
    scale = N / S if concentrated else 1.0
    G = np.array([[scale * dw[a] @ dw[b] + dr[a] @ dr[b] for b in range(len(x))] for a in range(len(x))])
    if concentrated:
        rs = np.array([np.sum(d) for d in dr])
        G -= 2 / N * np.outer(rs, rs)
    return G


# Nile: the log variances of the local level.
nile = column("nile.csv")
level = sm.tsa.UnobservedComponents(nile, "llevel", use_exact_diffuse=True)
fit = optimize.minimize(lambda p: -level.loglike(np.exp(p)), [9.0, 7.0], method="BFGS", options={"gtol": 1e-10})


def nile_errors(p):
    r = level.filter(np.exp(p))
    return r.forecasts_error[0], r.forecasts_error_cov[0, 0]


G = information(nile_errors, fit.x, 1, False)
write("nile_gauss.csv", fit.x, np.sqrt(np.diag(np.linalg.inv(G))), -fit.fun + 0.5 * math.log(2 * math.pi))

# lh less 2.4 as an ARMA(1,1): state (x_t, theta e_t), A = [[phi, 1], [0, 0]],
# F = [1, theta]', unit shock variance, C = [1, 0]; the variance concentrated out.
lh = column("lh.csv") - 2.4


def arma_errors(p):
    phi, theta = p
    A = np.array([[phi, 1.0], [0.0, 0.0]])
    R = np.array([1.0, theta])
    Q = np.outer(R, R)
    P = np.linalg.solve(np.eye(4) - np.kron(A, A), Q.reshape(-1)).reshape(2, 2)
    x = np.zeros(2)
    v, F = np.zeros(len(lh)), np.zeros(len(lh))
    for t in range(len(lh)):
        v[t] = lh[t] - x[0]
        F[t] = P[0, 0]
        K = P[:, 0] / F[t]
        x = A @ (x + K * v[t])
        P = A @ (P - np.outer(K, P[0, :])) @ A.T + Q
    return v, F


def arma_minus_logl(p):
    if abs(p[0]) >= 1 or abs(p[1]) >= 1:
        return math.inf
    v, F = arma_errors(p)
    N = len(v)
    return 0.5 * (N * math.log(2 * math.pi) + N + N * math.log(np.sum(v * v / F) / N) + np.sum(np.log(F)))


fit = optimize.minimize(arma_minus_logl, [0.3, 0.1], method="Nelder-Mead",
                        options={"xatol": 1e-12, "fatol": 1e-14, "maxiter": 10000})
fit = optimize.minimize(arma_minus_logl, fit.x, method="BFGS", options={"gtol": 1e-11})
G = information(arma_errors, fit.x, 0, True)
write("lh_gauss.csv", fit.x, np.sqrt(np.diag(np.linalg.inv(G))), -fit.fun)
