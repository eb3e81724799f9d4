"""Reference values of dlm_nile.prg: the local level model of R's Nile
(dlm_nile.files/nile.csv) by statsmodels' UnobservedComponents with an exact
diffuse start. statsmodels' log likelihood counts -ln(2 pi)/2 for the diffuse
first entry, which the program's does not: the program's maximum is
statsmodels' + 0.9189385332046728. Run with /usr/bin/python3 (statsmodels 0.13.5):
    /usr/bin/python3 make_dlm_reference.py
"""
import numpy as np
import statsmodels.api as sm

y = np.loadtxt("dlm_nile.files/nile.csv", skiprows=1)
model = sm.tsa.UnobservedComponents(y, "llevel", use_exact_diffuse=True)
fit = model.fit(start_params=[np.exp(9.0), np.exp(7.0)], method="bfgs", disp=False,
                optim_complex_step=False, gtol=1e-10)
print("log variances", repr(np.log(fit.params[0])), repr(np.log(fit.params[1])))
print("llf", repr(fit.llf), "+ 0.9189385332046728 =", repr(fit.llf + 0.9189385332046728))
smoothed = model.smooth([15099.0, 1469.1])
print("smoothed level at 15099, 1469.1:", repr(smoothed.smoothed_state[0][0]), repr(smoothed.smoothed_state[0][99]))
