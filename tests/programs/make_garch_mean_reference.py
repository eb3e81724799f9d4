# Mean models, variance regressors, gradients and the robust covariance of
# GARCH written out in numpy (numpy 1.24.2, scipy 1.10.1), for garch_eustock.prg
# and tests/timeseries/garch/garchlik_test.cpp:
#   cd tests/programs && python3 make_garch_mean_reference.py
# Reads garch_eustock.files/eustock.csv and prints values to 17 digits.
import math
import numpy as np
from scipy.optimize import minimize

r = np.loadtxt("garch_eustock.files/eustock.csv", delimiter=",", skiprows=1)
dax, smi = r[:, 0], r[:, 1]


def normal(h, u):
    return -0.5 * (math.log(2 * math.pi) + math.log(h) + u * u / h)


def univariate(y, mean, c, a, b, xv=None, g=0.0, per_entry=False):
    """GARCH(1,1) of y; mean(t, u, h) is the mean at t from the residuals
    before t and the variance at t. Presample H and u^2 are the variance of y
    about its mean (divided by T)."""
    T = len(y)
    S = np.mean((y - y.mean()) ** 2)
    hp, xp = S, S
    u = np.zeros(T)
    ls = np.zeros(T)
    for t in range(T):
        h = c + a * xp + b * hp + (g * xv[t] if xv is not None else 0.0)
        u[t] = y[t] - mean(t, u, h)
        ls[t] = normal(h, u[t])
        hp, xp = h, u[t] * u[t]
    return ls if per_entry else ls.sum()


def p(name, v):
    print(name, repr(float(v)))


# Constant and the first lag of DAX over entries 2..1859.
y, x = dax[1:], dax[:-1]
p("REG CONSTANT DAX{1} at (0.06, 0.03, 0.05, 0.07, 0.9)",
  univariate(y, lambda t, u, h: 0.06 + 0.03 * x[t], 0.05, 0.07, 0.9))
p("MA: CONSTANT %MVGAVGE{1} at (0.06, 0.1, 0.05, 0.07, 0.9)",
  univariate(dax, lambda t, u, h: 0.06 + 0.1 * (u[t - 1] if t > 0 else 0.0), 0.05, 0.07, 0.9))
p("in mean: CONSTANT %GARCHV at (0.02, 0.05, 0.05, 0.07, 0.9)",
  univariate(dax, lambda t, u, h: 0.02 + 0.05 * h, 0.05, 0.07, 0.9))


def lagged_variance_mean(t, u, h, hs=[]):
    # the variance one entry back; before the range its presample value S
    if t == 0:
        hs.clear()
    prev = hs[t - 1] if t > 0 else np.mean((dax - dax.mean()) ** 2)
    hs.append(h)
    return 0.02 + 0.05 * prev


p("in mean: CONSTANT %GARCHV{1} at (0.02, 0.05, 0.05, 0.07, 0.9)",
  univariate(dax, lagged_variance_mean, 0.05, 0.07, 0.9))
sl2 = smi[:-1] ** 2
p("XRE SMI{1}^2 at (mean 0.065, 0.04, 0.07, 0.88, 0.01)",
  univariate(y, lambda t, u, h: 0.065, 0.04, 0.07, 0.88, xv=sl2, g=0.01))
ys = smi[1:]
p("MODEL DAX on CONSTANT DAX{1}, SMI on CONSTANT SMI{1}, DIAGONAL",
  univariate(y, lambda t, u, h: 0.06 + 0.03 * x[t], 0.05, 0.07, 0.9)
  + univariate(ys, lambda t, u, h: 0.07 - 0.02 * smi[:-1][t], 0.04, 0.09, 0.88))


def loglik(v):
    return univariate(dax, lambda t, u, h: v[0], v[1], v[2], v[3])


def gradient(f, v, h=1e-4):
    """Five-point central differences of f."""
    g = np.zeros(len(v))
    for i in range(len(v)):
        s = h * max(1.0, abs(v[i]))
        e = np.zeros(len(v))
        e[i] = s
        g[i] = (-f(v + 2 * e) + 8 * f(v + e) - 8 * f(v - e) + f(v - 2 * e)) / (12 * s)
    return g


v0 = np.array([dax.mean(), 0.05, 0.07, 0.9])
print("gradient of log L, GARCH(1,1) at (mean, 0.05, 0.07, 0.9):",
      ", ".join(repr(float(g)) for g in gradient(loglik, v0)))

T = len(dax)
Y = np.column_stack([dax, smi])
U0 = Y - Y.mean(axis=0)
S2 = U0.T @ U0 / T


def bekk(v):
    mu = v[0:2]
    Cl = np.array([[v[2], 0.0], [v[3], v[4]]])
    A = v[5:9].reshape(2, 2)
    B = v[9:13].reshape(2, 2)
    U = Y - mu
    Hp, Xp = S2.copy(), S2.copy()
    total = 0.0
    for t in range(T):
        H = Cl @ Cl.T + B.T @ Hp @ B + A.T @ Xp @ A
        sign, logdet = np.linalg.slogdet(H)
        total += -0.9189385332046728 * 2 - 0.5 * (logdet + U[t] @ np.linalg.solve(H, U[t]))
        Hp, Xp = H, np.outer(U[t], U[t])
    return total


vb = np.array([Y[:, 0].mean(), Y[:, 1].mean(), 0.2, 0.05, 0.15, 0.25, 0.02, 0.03, 0.22, 0.95, -0.01, 0.01, 0.96])
print("gradient of log L, BEKK at the EVA point:", ", ".join(repr(float(g)) for g in gradient(bekk, vb)))

# The robust covariance of GARCH(1,1) at the maximum: H^-1 B H^-1 with H the
# Hessian of minus log L and B the sum of the outer products of the per-entry
# scores, both by central differences.
res = minimize(lambda v: -loglik(v), v0, method="Nelder-Mead",
               options={"xatol": 1e-10, "fatol": 1e-10, "maxiter": 20000, "maxfev": 40000})
res = minimize(lambda v: -loglik(v), res.x, method="BFGS", options={"gtol": 1e-8})
vh = res.x
p("GARCH(1,1) maximum log L", -res.fun)
print("estimates", ", ".join(repr(float(a)) for a in vh))
k = len(vh)


def hessian(step):
    Hs = np.zeros((k, k))
    for i in range(k):
        si = step * max(1.0, abs(vh[i]))
        ei = np.zeros(k)
        ei[i] = si
        Hs[:, i] = -(gradient(loglik, vh + ei) - gradient(loglik, vh - ei)) / (2 * si)
    return (Hs + Hs.T) / 2


# Richardson's extrapolation of central differences at two steps.
Hs = (4 * hessian(5e-5) - hessian(1e-4)) / 3
G = np.zeros((T, k))
for i in range(k):
    s = 1e-5 * max(1.0, abs(vh[i]))
    e = np.zeros(k)
    e[i] = s
    lp = univariate(dax, lambda t, u, h: vh[0] + e[0], *(vh[1:] + e[1:]), per_entry=True)
    lm = univariate(dax, lambda t, u, h: vh[0] - e[0], *(vh[1:] - e[1:]), per_entry=True)
    G[:, i] = (lp - lm) / (2 * s)
Hi = np.linalg.inv(Hs)
V = Hi @ (G.T @ G) @ Hi
print("robust standard errors", ", ".join(repr(float(a)) for a in np.sqrt(np.diag(V))))
print("Hessian standard errors", ", ".join(repr(float(a)) for a in np.sqrt(np.diag(Hi))))
print("OPG standard errors", ", ".join(repr(float(a)) for a in np.sqrt(np.diag(np.linalg.inv(G.T @ G)))))

# Newey-West with two lags (weights 1 - j/3), and clusters of 100 entries
# (entry t, counted from 1, in cluster floor((t - 1) / 100)).
meat = G.T @ G
for j in (1, 2):
    Gj = G[j:].T @ G[:-j]
    meat += (1 - j / 3) * (Gj + Gj.T)
V = Hi @ meat @ Hi
print("Newey-West 2 standard errors", ", ".join(repr(float(a)) for a in np.sqrt(np.diag(V))))
groups = np.arange(T) // 100
sums = np.array([G[groups == c].sum(axis=0) for c in np.unique(groups)])
V = Hi @ (sums.T @ sums) @ Hi
print("cluster standard errors", ", ".join(repr(float(a)) for a in np.sqrt(np.diag(V))))

# The maximum of the model with a constant and DAX{1} in the mean.


def ar_loglik(v):
    return univariate(y, lambda t, u, h: v[0] + v[1] * x[t], v[2], v[3], v[4])


res = minimize(lambda v: -ar_loglik(v), np.array([0.06, 0.0, 0.05, 0.07, 0.9]), method="Nelder-Mead",
               options={"xatol": 1e-10, "fatol": 1e-10, "maxiter": 40000, "maxfev": 80000})
res = minimize(lambda v: -ar_loglik(v), res.x, method="BFGS", options={"gtol": 1e-8})
p("REG CONSTANT DAX{1} maximum log L", -res.fun)
print("estimates", ", ".join(repr(float(a)) for a in res.x))

# Printed (numpy 1.24.2, scipy 1.10.1):
#   REG CONSTANT DAX{1} at (0.06, 0.03, 0.05, 0.07, 0.9) -2604.503995710932
#   MA: CONSTANT %MVGAVGE{1} at (0.06, 0.1, 0.05, 0.07, 0.9) -2611.159356732129
#   in mean: CONSTANT %GARCHV at (0.02, 0.05, 0.05, 0.07, 0.9) -2604.3018418561996
#   in mean: CONSTANT %GARCHV{1} at (0.02, 0.05, 0.05, 0.07, 0.9) -2604.425781369988
#   XRE SMI{1}^2 at (mean 0.065, 0.04, 0.07, 0.88, 0.01) -2598.728157706405
#   MODEL DAX on CONSTANT DAX{1}, SMI on CONSTANT SMI{1}, DIAGONAL -5041.921781409843
#   gradient of log L, GARCH(1,1) at (mean, 0.05, 0.07, 0.9): 2.219994364622835, -1313.7422636566496, -976.5717728225808, -1416.1072075137324
#   gradient of log L, BEKK at the EVA point: -9.469408052306486, 38.92379656993701, -1644.9381852400315, 1692.6279407365048, 16.730534100588557, -1418.0763307619295, 1524.0182983097836, -464.34801322599617, 868.9975429767097, -7745.8989457560765, 8054.544585841085, 88.23633686157942, 3167.226314305935
#   GARCH(1,1) maximum log L -2594.796876906932
#   estimates 0.06535113166129715, 0.04754327585025617, 0.0684168181144027, 0.8876108042144218
#   robust standard errors 0.021984188607221504, 0.031663110654241065, 0.020412577922326133, 0.038100489080084
#   Hessian standard errors 0.021582177683933924, 0.012808851356045372, 0.014938886996780842, 0.023883229000968387
#   OPG standard errors 0.023156059778906266, 0.00786613237078846, 0.011115260151551478, 0.016687349504793052
#   Newey-West 2 standard errors 0.022263547617504036, 0.032005078604770185, 0.021121163211041266, 0.03915667637354833
#   cluster standard errors 0.026089473069852712, 0.051743944967588565, 0.024349697899252433, 0.06868601777427462
#   REG CONSTANT DAX{1} maximum log L -2593.184585475273
#   estimates 0.06478906908781178, 0.01605420047728302, 0.04791043657731181, 0.06924359242270242, 0.8864975946716638
