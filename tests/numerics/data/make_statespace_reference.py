#!/usr/bin/python3
# Reference values for the state-space engine tests.
# Made with Debian's python3-statsmodels 0.13.5 (numpy 1.24.2, scipy 1.10.1,
# mpmath 1.2.1, Python 3.11.2):
#   /usr/bin/python3 make_statespace_reference.py > statespace_reference.txt
# Blocks: "name count" and count values, one a line (per-entry arrays entry
# by entry; missing values as nan).
#
# statsmodels puts the initial state at the first entry and counts -1/2 ln 2pi
# for every observation, diffuse ones included; the engine counts the diffuse
# observations' log determinants but not their 2pi terms, so the log
# likelihoods below are statsmodels' plus 1/2 ln 2pi per diffuse rank.
# statsmodels' smoothed state disturbance at t is the engine's at t + 1.
import mpmath as mp
import numpy as np
import scipy
import statsmodels
import statsmodels.api as sm
from statsmodels.tsa.statespace.mlemodel import MLEModel
from statsmodels.tsa.statespace.initialization import Initialization
from statsmodels.tsa.filters.hp_filter import hpfilter

HALF_LOG_2PI = 0.9189385332046728
print("# statsmodels %s numpy %s scipy %s mpmath %s" % (statsmodels.__version__, np.__version__, scipy.__version__, mp.__version__))


def put(name, values):
    v = np.asarray(values, dtype=float).ravel()
    print(name, v.size)
    for x in v:
        print("%.17g" % x)


def entries(a):  # statsmodels (k, nobs) -> entry by entry
    return np.asarray(a).T


def covs(a):  # (k, k, nobs) -> per entry the packed lower triangle
    a = np.asarray(a)
    k = a.shape[0]
    return np.array([[a[i, j, t] for i in range(k) for j in range(i + 1)] for t in range(a.shape[2])])


# Nile, local level, exact diffuse, known variances.
nile = sm.datasets.nile.load_pandas().data["volume"].values
r = sm.tsa.UnobservedComponents(nile, "llevel", use_exact_diffuse=True).smooth([15099, 1469.1])
put("nile_y", nile)
put("nile_filtered", r.filtered_state[0])
put("nile_filtered_var", r.filtered_state_cov[0, 0])
put("nile_smoothed", r.smoothed_state[0])
put("nile_smoothed_var", r.smoothed_state_cov[0, 0])
put("nile_meas_dist", r.smoothed_measurement_disturbance[0])
put("nile_meas_dist_var", r.smoothed_measurement_disturbance_cov[0, 0])
put("nile_state_dist", r.smoothed_state_disturbance[0])
put("nile_state_dist_var", r.smoothed_state_disturbance_cov[0, 0])
put("nile_loglik", [r.llf + HALF_LOG_2PI])
# Concentrated: both variances scaled by one estimated factor.
m = MLEModel(nile, k_states=1)
m["design"] = [[1.0]]
m["obs_cov"] = [[15099.0]]
m["transition"] = [[1.0]]
m["selection"] = [[1.0]]
m["state_cov"] = [[1469.1]]
m.ssm.initialize_diffuse()
m.ssm.filter_concentrated = True
c = m.ssm.filter()
put("nile_conc_variance", [c.scale])
put("nile_conc_loglik", [c.llf_obs.sum() + HALF_LOG_2PI])

# One random-walk state seen twice, correlated noise, missing values.
t = np.arange(1, 21)
y = np.column_stack([9 + 0.7 * t + np.sin(t), 9 + 0.7 * t + np.cos(t)])
y[5, 1] = np.nan
y[11, :] = np.nan
m = MLEModel(y, k_states=1)
m["design"] = [[1.0], [1.0]]
m["obs_cov"] = [[2, 0.5], [0.5, 3]]
m["transition"] = [[1.0]]
m["selection"] = [[1.0]]
m["state_cov"] = [[1.0]]
m.ssm.initialize_diffuse()
r = m.smooth([])
put("biv_y", y)
put("biv_filtered", r.filtered_state[0])
put("biv_filtered_var", r.filtered_state_cov[0, 0])
put("biv_smoothed", r.smoothed_state[0])
put("biv_smoothed_var", r.smoothed_state_cov[0, 0])
put("biv_meas_dist", entries(r.smoothed_measurement_disturbance))
put("biv_meas_dist_var", covs(r.smoothed_measurement_disturbance_cov))
put("biv_loglik", [r.llf + HALF_LOG_2PI])
# At the diffuse entry statsmodels' disturbance of the second observable comes
# from its univariate treatment of the correlated noise; the exact value is
# E[eps_1 | y] with the initial level estimated by generalised least squares
# (the limit of a diffuse prior).
idx = [(s, i) for s in range(20) for i in range(2) if not np.isnan(y[s, i])]
yv = np.array([y[s, i] for s, i in idx])
V0 = np.array([[min(s, u) + (m["obs_cov"][i, j] if s == u else 0) for (u, j) in idx] for (s, i) in idx])
one = np.ones(len(idx))
x0 = one @ np.linalg.solve(V0, yv) / (one @ np.linalg.solve(V0, one))
ce = np.array([[m["obs_cov"][k, j] if u == 0 else 0.0 for (u, j) in idx] for k in range(2)])
put("biv_meas_dist_exact_1", ce @ np.linalg.solve(V0, yv - x0))

# AR(1) plus noise with the stationary start.
y = nile[:30] / 100 - 9
r = sm.tsa.UnobservedComponents(y, "irregular", autoregressive=1).smooth([0.8, 0.5, 0.6])
put("ar1_y", y)
put("ar1_filtered", r.filtered_state[0])
put("ar1_filtered_var", r.filtered_state_cov[0, 0])
put("ar1_smoothed", r.smoothed_state[0])
put("ar1_smoothed_var", r.smoothed_state_cov[0, 0])
put("ar1_meas_dist", r.smoothed_measurement_disturbance[0])
put("ar1_state_dist", r.smoothed_state_disturbance[0])
put("ar1_loglik", [r.llf])
# The same log likelihood from the joint density at 40 digits (mpmath).
mp.mp.dps = 40
S = mp.matrix(30, 30)
for i in range(30):
    for j in range(30):
        S[i, j] = mp.mpf(0.78125) * mp.mpf(0.6) ** abs(i - j) + (mp.mpf(0.8) if i == j else 0)
yv = mp.matrix([mp.mpf(v) for v in y])
put("ar1_loglik_exact", [-0.5 * (30 * mp.log(2 * mp.pi) + mp.log(mp.det(S)) + (yv.T * mp.lu_solve(S, yv))[0])])

# A random walk (diffuse) and a stationary AR(1) seen through two
# observables: the first observation pair carries one diffuse direction and
# one ordinary one.
t = np.arange(25)
y = np.column_stack([10 + 0.3 * t + np.sin(t), 0.5 * np.cos(1.3 * t)])
y[4, 0] = np.nan
y[9, :] = np.nan
y[15, 1] = np.nan
m = MLEModel(y, k_states=2)
m["design"] = [[1.0, 1.0], [0.0, 1.0]]
m["obs_cov"] = np.diag([0.7, 0.4])
m["transition"] = [[1.0, 0.0], [0.0, 0.5]]
m["selection"] = np.eye(2)
m["state_cov"] = [[0.3, 0.1], [0.1, 0.6]]
init = Initialization(2)
init.set(0, "diffuse")
init.set(1, "stationary")
m.ssm.initialization = init
r = m.smooth([])
put("mixed_y", y)
put("mixed_filtered", entries(r.filtered_state))
put("mixed_filtered_var", covs(r.filtered_state_cov))
put("mixed_smoothed", entries(r.smoothed_state))
put("mixed_smoothed_var", covs(r.smoothed_state_cov))
put("mixed_meas_dist", entries(r.smoothed_measurement_disturbance))
put("mixed_state_dist", entries(r.smoothed_state_disturbance))
put("mixed_loglik", [r.llf + HALF_LOG_2PI])

# Hodrick-Prescott trends, and the direct solve of (I + lambda D'D) tau = y.
y = np.array([3, 1, 4, 1, 5, 9, 2, 6, 5, 3, 5, 8, 9, 7, 9, 3, 2, 3, 8, 4], dtype=float)
put("hp_y", y)
n = len(y)
D = np.zeros((n - 2, n))
for i in range(n - 2):
    D[i, i:i + 3] = [1, -2, 1]
for lam in (1600, 100):
    cycle, trend = hpfilter(y, lam)
    put("hp_%d" % lam, trend)
    put("hp_%d_direct" % lam, np.linalg.solve(np.eye(n) + lam * D.T @ D, y))

# Autocovariances of (1 - 0.5L + 0.3L^2) y = (1 + 0.4L) e for the ARMA start values.
from statsmodels.tsa.arima_process import arma_acovf
put("arma21_acovf", arma_acovf([1, -0.5, 0.3], [1, 0.4], nobs=4))
