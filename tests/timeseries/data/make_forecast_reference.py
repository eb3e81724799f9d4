#!/usr/bin/python3
# Reference values of the forecast golden (tests/programs/var_forecast.prg):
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
