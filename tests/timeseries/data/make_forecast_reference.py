#!/usr/bin/python3
# Reference values of the forecast goldens (tests/programs/var_forecast.prg,
# var_shocks.prg) and tests/timeseries/forecast/forecast_test.cpp:
# statsmodels' VAR(2) of the macrodata growth rates, as in the VAR goldens.
# Made with Debian's python3-statsmodels 0.13.5 and python3-numpy 1.24.2:
#   /usr/bin/python3 make_forecast_reference.py > forecast_reference_py.txt
import pathlib
import numpy as np
import pandas as pd
from statsmodels.tsa.api import VAR

here = pathlib.Path(__file__).resolve().parent
levels = pd.read_csv(here / "macrodata.csv")
growth = np.column_stack([400 * np.log(levels[c].values[1:] / levels[c].values[:-1])
                          for c in ("REALGDP", "REALCONS", "REALINV")])   # from 1959Q2


def out(name, x):
    print(name, " ".join("%.17g" % v for v in np.ravel(x)))


fit = VAR(growth).fit(2)
fc = fit.forecast(growth[-2:], 8)
out("forecast_step1", fc[0])
out("forecast_step8", fc[7])
# Standard errors with the model's covariance sigma_u_mle: sqrt diag of
# sum_k Phi_k Sigma Phi_k'.
phi = fit.ma_rep(7)
mse = np.cumsum([p @ fit.sigma_u_mle @ p.T for p in phi], axis=0)
se = np.sqrt(np.array([np.diag(m) for m in mse]))
out("stderr_step1", se[0])
out("stderr_step8", se[7])
# Static (one-step) forecasts are the fitted values: 2009Q3 is the last row.
out("static_2009q3", fit.fittedvalues[-1])
out("static_error_2009q3", fit.resid[-1])

# Orthogonalised responses with P = chol(sigma_u_mle): irf[h][e, s] is
# equation e's response to shock s at step h + 1.
P = np.linalg.cholesky(fit.sigma_u_mle)
irf = fit.orth_ma_rep(23, P=P)
out("irf_3_1_step1", irf[0][2, 0])
out("irf_2_1_step2", irf[1][1, 0])
out("irf_1_3_step8", irf[7][0, 2])
# Variance shares of DGDP at step 8: fevd's Cholesky factor of sigma_u is
# that of sigma_u_mle scaled, which leaves the shares as they are.
out("fevd_dgdp_step8", fit.fevd(8).decomp[0][7])
# Base of the historical decomposition over 2008Q1..2009Q3: the dynamic
# forecast from 2007Q4 (growth rows are from 1959Q2; 2007Q4 is row 194).
origin = 195  # rows before 2008Q1
out("history_base_2009q3", fit.forecast(growth[origin - 2:origin], 7)[6])
# Theil statistics of DGDP: origins 2007Q1 .. 2008Q4, 4 steps, data to 2009Q3.
first = 191   # row of 2007Q1
last = growth.shape[0] - 1
sq = np.zeros(4); nc = np.zeros(4); cnt = np.zeros(4)
for k in range(8):
    o = first + k
    h = min(4, last - o + 1)
    f = fit.forecast(growth[o - 2:o], h)
    for j in range(h):
        e = growth[o + j, 0] - f[j, 0]
        sq[j] += e * e
        nc[j] += (growth[o + j, 0] - growth[o - 1, 0]) ** 2
        cnt[j] += 1
out("theil_u_dgdp", np.sqrt(sq / nc))
out("theil_rms_dgdp", np.sqrt(sq / cnt))
out("theil_sq_dgdp_step1_count", [sq[0], cnt[0]])
# An AR(2) of DGDP by least squares over 1959Q4..2009Q3, its forecasts and
# psi-weight standard errors with sigma^2 = SSR / (T - 3).
y = growth[2:, 0]
X = np.column_stack([np.ones(len(y)), growth[1:-1, 0], growth[:-2, 0]])
b, ssr, *_ = np.linalg.lstsq(X, y, rcond=None)
s2 = ssr[0] / (len(y) - 3)
hist = list(growth[-2:, 0])
fcast = []
for h in range(8):
    v = b[0] + b[1] * hist[-1] + b[2] * hist[-2]
    fcast.append(v)
    hist.append(v)
psi = [1.0, b[1]]
for h in range(2, 8):
    psi.append(b[1] * psi[-1] + b[2] * psi[-2])
out("uforecast", fcast)
out("uforecast_se", np.sqrt(s2 * np.cumsum(np.square(psi))))
