# The GARCH recursions written out in numpy, the reference of the goldens and
# unit tests where fGarch has no counterpart (several series, start values):
#   cd tests/programs && python3 make_garch_reference.py
# Reads garch_eustock.files/eustock.csv (make_garch_reference.R) and prints the
# log likelihoods at fixed coefficients to 17 digits.
import math
import numpy as np
from scipy.special import gammaln

r = np.loadtxt("garch_eustock.files/eustock.csv", delimiter=",", skiprows=1)
dax, smi = r[:, 0], r[:, 1]
T = len(dax)


def normal(h, u):
    return -0.5 * (math.log(2 * math.pi) + math.log(h) + u * u / h)


def student(h, u, nu):
    q = u * u / h
    return (gammaln((1 + nu) / 2) - gammaln(nu / 2) - 0.5 * math.log(math.pi) - 0.5 * math.log(h)
            - 0.5 * math.log((nu - 2) / nu) + nu / 2 * math.log(nu) - (1 + nu) / 2 * math.log(nu + q * nu / (nu - 2)))


def ged(h, u, c):
    # shape c = 2/nu of the usual GED parameter nu
    nu = 2 / c
    lam = math.sqrt(2 ** (-2 / nu) * math.exp(gammaln(1 / nu) - gammaln(3 / nu)))
    z = abs(u / math.sqrt(h)) / lam
    return math.log(nu) - 0.5 * z ** nu - math.log(lam * 2 ** (1 + 1 / nu)) - gammaln(1 / nu) - 0.5 * math.log(h)


def garch11(y, mu, c, a, b, d=0.0, dens=normal, out=None):
    u = y - mu
    S = np.mean((y - y.mean()) ** 2)
    hp, xp, np_ = S, S, 0.5 * S
    total = 0.0
    for t in range(T):
        h = c + a * xp + b * hp + d * np_
        if out is not None:
            out.append(h)
        total += dens(h, u[t])
        hp, xp, np_ = h, u[t] * u[t], u[t] * u[t] if u[t] < 0 else 0.0
    return total


def mv(H_of_t, U):
    total = 0.0
    for t in range(T):
        H = H_of_t(t)
        sign, logdet = np.linalg.slogdet(H)
        if sign <= 0:
            return float("nan")
        u = U[t]
        total += -len(u) * 0.9189385332046728 - 0.5 * (logdet + u @ np.linalg.solve(H, u))
    return total


def p(name, v):
    print(name, repr(float(v)))


p("S DAX", np.mean((dax - dax.mean()) ** 2))
hs = []
p("GARCH(1,1) EVA (mean, 0.05, 0.07, 0.9)", garch11(dax, dax.mean(), 0.05, 0.07, 0.9, out=hs))
p("H(1)", hs[0])
p("ASYMMETRIC EVA (mean, 0.05, 0.0294, 0.88, 0.072)", garch11(dax, dax.mean(), 0.05, 0.0294, 0.88, 0.072))
p("t, shape 6", garch11(dax, dax.mean(), 0.05, 0.07, 0.9, dens=lambda h, u: student(h, u, 6.0)))
p("GED, c = 1.25", garch11(dax, dax.mean(), 0.05, 0.07, 0.9, dens=lambda h, u: ged(h, u, 1.25)))

Y = np.column_stack([dax, smi])
U = Y - Y.mean(axis=0)
S = U.T @ U / T
C, A, B = np.array([0.05, 0.04]), np.array([0.07, 0.09]), np.array([0.9, 0.88])


def variances():
    h = np.zeros((T, 2))
    hp, xp = np.diag(S).copy(), np.diag(S).copy()
    for t in range(T):
        h[t] = C + A * xp + B * hp
        hp, xp = h[t], U[t] ** 2
    return h


h = variances()


def cc(rho):
    def H(t):
        s = np.sqrt(h[t])
        return np.array([[h[t, 0], rho * s[0] * s[1]], [rho * s[0] * s[1], h[t, 1]]])
    return mv(H, U)


def dcc(a, b):
    Qs = []
    Q = S.copy()
    for t in range(T):
        X = np.outer(U[t - 1], U[t - 1]) if t > 0 else S
        Q = b * Q + (1 - a - b) * S + a * X
        Qs.append(Q.copy())

    def H(t):
        Q = Qs[t]
        s = np.sqrt(h[t] / np.diag(Q))
        H = np.diag(h[t]).astype(float)
        H[0, 1] = H[1, 0] = s[0] * Q[0, 1] * s[1]
        return H
    return mv(H, U)


p("DIAGONAL / CC at 0", cc(0.0))
p("CC at 0.6", cc(0.6))
p("DCC (0.03, 0.95)", dcc(0.03, 0.95))
p("corr S", S[0, 1] / math.sqrt(S[0, 0] * S[1, 1]))
p("DCC (0, 0)", dcc(0.0, 0.0))

Cl = np.array([[0.2, 0.0], [0.05, 0.15]])
Ab = np.array([[0.25, 0.02], [0.03, 0.22]])
Bb = np.array([[0.95, -0.01], [0.01, 0.96]])


def bekk():
    Hs = []
    Hp, Xp = S.copy(), S.copy()
    for t in range(T):
        H = Cl @ Cl.T + Bb.T @ Hp @ Bb + Ab.T @ Xp @ Ab
        Hs.append(H)
        Hp, Xp = H, np.outer(U[t], U[t])
    return mv(lambda t: Hs[t], U)


p("BEKK", bekk())
