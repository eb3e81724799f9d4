#!/usr/bin/python3
# Reference values for the special functions and distributions, at 50 digits
# and more, over the body and both tails of each function.
# Made with Debian python3-mpmath 1.2.1:
#   /usr/bin/python3 make_mpmath_reference.py > mpmath_reference.txt
# Each line: routine name, zone (B body, T tail or extreme parameters), the
# arguments in the order of our routine (exact doubles), the value to 20
# digits. A value beyond the double range is printed as it is (1e-400,
# 1e+400); the test expects 0 or the missing value there.
import math
import sys

import mpmath
from mpmath import mp, mpf

mp.dps = 50
out = sys.stdout


def emit(name, zone, args, value):
    a = " ".join(repr(float(x)) for x in args)
    out.write("%s %s %s %s\n" % (name, zone, a, mp.nstr(value, 20, min_fixed=1, max_fixed=0)))


def M(x):
    # A double argument exactly; a value the script computed stays as it is.
    return x if isinstance(x, mpf) else mpf(float(x))


def logspace(lo, hi, n):
    return [10 ** (lo + (hi - lo) * i / (n - 1)) for i in range(n)]


def prob_zone(v, extreme=False):
    return "T" if extreme or v < mpf("1e-6") else "B"


def solve(F, target, lo, hi):
    """Root of the monotone F(x) = target on [lo, hi], solved as
    log F(e^s) = log target so that tiny targets keep their digits."""
    lt = mp.log(target)
    g = lambda s: mp.log(F(mp.exp(s))) - lt
    a, b = mp.log(lo), mp.log(hi)
    ga, gb = g(a), g(b)
    assert ga * gb <= 0, (lo, hi)
    for _ in range(2000):  # Illinois: regula falsi that halves a stuck end
        if ga == 0:
            return mp.exp(a)
        if gb == 0:
            return mp.exp(b)
        c = b - gb * (b - a) / (gb - ga)
        if not (min(a, b) < c < max(a, b)):
            c = (a + b) / 2
        gc = g(c)
        if gc * gb < 0:
            a, ga = b, gb
        else:
            ga = ga / 2
        b, gb = c, gc
        if abs(b - a) <= mpf(10) ** (-mp.dps + 5) * (1 + abs(b)):
            break
    return mp.exp(b)


def bracket(F, target, x0, increasing):
    """lo < hi around the root of the monotone F(x) = target, x > 0; None
    when the root lies beyond the double range."""
    x0 = mpf(x0)

    def below(x):  # the root lies above x
        return F(x) < target if increasing else F(x) > target

    if below(x0):
        lo, hi = x0, x0 * 4
        while below(hi):
            if hi > mpf("1e309"):
                return None
            lo, hi = hi, hi * 4
    else:
        lo, hi = x0 / 4, x0
        while not below(lo):
            if lo < mpf("1e-400"):
                return None
            lo, hi = lo / 4, lo
    return lo, hi


def invert(F, target, x0, increasing):
    b = bracket(F, target, x0, increasing)
    return None if b is None else solve(F, target, *b)


# ----------------------------------------------------------------- normal

def ncdf(x):
    return mp.erfc(-x / mp.sqrt(2)) / 2


def npdf(x):
    return mp.exp(-x * x / 2) / mp.sqrt(2 * mp.pi)


def inv_ncdf(p):
    p = M(p)
    if p > mpf(1) / 2:
        return -inv_ncdf_lower(1 - p)
    return inv_ncdf_lower(p)


def inv_ncdf_lower(p):
    if p == mpf(1) / 2:
        return mpf(0)
    x = -mp.sqrt(-2 * mp.log(p)) if p < mpf("0.3") else mpf(0)
    for _ in range(200):
        step = (mp.log(ncdf(x)) - mp.log(p)) / (npdf(x) / ncdf(x))
        x -= step
        if abs(step) < mpf(10) ** -45 * (1 + abs(x)):
            break
    return x


xs = [-38.4, -38, -37.5, -36, -30, -25, -20, -15, -12, -10, -8, -7, -6, -5.0001, -5, -4.5,
      -4, -3.5, -3.0001, -3, -2.5, -2, -1.5, -1, -0.7, -0.47 * math.sqrt(2), -0.5, -0.2, -1e-5,
      -1e-12, 0.0, 1e-12, 1e-5, 0.2, 0.5, 0.9, 1.3, 1.96, 2.5, 3, 3.5, 4.2, 5.2, 6, 7, 8,
      8.29, 9, 12, 20, 38]
for x in xs:
    v = ncdf(M(x))
    emit("NormalCdf", "T" if abs(x) > 5 else "B", [x], v)
    emit("NormalTail", "T" if abs(x) > 5 else "B", [x], ncdf(-abs(M(x))))
    emit("NormalDensity", "T" if abs(x) > 8 else "B", [x], npdf(M(x)))
for x in [-1e8, -1e4, -500, -100, -45, -40, -38.5, -37.5, -30.5, -29.5, -20, -10, -5, -2, -0.3,
          0.0, 0.4, 1.5, 3, 6, 10, 20, 40]:
    v = mp.log1p(-ncdf(-M(x))) if x > 0 else mp.log(ncdf(M(x)))  # 1 - tiny keeps its digits
    emit("LogNormalCdf", "T" if abs(x) > 8 else "B", [x], v)
for x in [-1e6, -1000, -60, -30, -12, -8, -5.5, -4, -2.0001, -2, -1.9999, -1.2, -0.5, 0.0, 0.7,
          2, 5, 9, 20]:
    xm = M(x)
    lam = npdf(xm) / ncdf(xm)
    zone = "T" if abs(x) > 10 else "B"
    emit("InverseMills", zone, [x], lam)
    emit("InverseMillsDerivative", zone, [x], -lam * (lam + xm))
ps = [1e-300, 1e-250, 1e-200, 1e-100, 1e-50, 1e-20, 1.0000001e-16, 1e-16, 1e-12, 1e-9, 1e-6,
      1e-4, 0.001, 0.01, 0.025, 0.05, 0.1, 0.2, 0.3, 0.4, 0.45, 0.4999, 0.5, 0.5000001, 0.6,
      0.75, 0.9, 0.95, 0.975, 0.99, 0.999, 0.999999, 1 - 1e-9, 1 - 1e-12, 1 - 1e-15, 1 - 1e-16]
for p in ps:
    emit("InverseNormalCdf", "T" if p < 1e-6 or p > 1 - 1e-6 else "B", [p], inv_ncdf(p))

# ---------------------------------------------------------- gamma family

for x in [1e-300, 1e-100, 1e-20, 1e-8, 1e-3, 0.1, 0.5, 0.9, 0.99, 0.999999, 1.0, 1.000001,
          1.01, 1.1, 1.4616321449683622, 1.5, 1.9, 1.99, 1.999999, 2.0, 2.000001, 2.01, 2.5,
          3.7, 10, 33.3, 171.5, 1000, 1e5, 1e10, 1e100, 1e300, -0.5, -0.999999, -1.000001,
          -1.5, -2.3, -2.999999, -3.000001, -10.7, -100.5, -170.5, -1e5 - 0.5]:
    zone = "T" if abs(x) > 1e6 or abs(x) < 1e-6 or (x < 0 and abs(x - round(x)) < 1e-4) else "B"
    emit("LogGamma", zone, [x], mp.re(mp.loggamma(M(x))))
for x in [1e-300, 1e-8, 0.1, 0.5, 1.5, 4.5, 10.3, 100.7, 171.5, 171.7, -0.5, -1.5, -2.5,
          -3.2, -10.7, -100.5, -170.5, -180.3]:
    emit("GammaFunction", "T" if abs(x) > 150 or abs(x) < 1e-6 else "B", [x], mp.gamma(M(x)))
for x in [0, 1, 5, 6, 15, 20, 21, 22, 23, 25, 30, 50, 100, 170, 0.5, 2.5, 7.3, 100.3, 169.5,
          -0.5, -1.5, -0.999]:
    emit("Factorial", "T" if abs(x) > 150 else "B", [x], mp.gamma(M(x) + 1))
nk = [(10, 3), (52, 5), (30, 15), (40, 20), (50, 25), (60, 30), (66, 33), (67, 33), (100, 50),
      (1000, 500), (1e4, 3), (1e6, 2), (1e15, 1), (1029, 514), (1030, 515), (7.5, 2), (7.5, 2.5),
      (-2.5, 3), (-3.5, 2), (-1.5, 2), (0.5, 0.25), (12.3, 0.7), (1e5, 77.5)]
for n, k in nk:
    v = mp.binomial(M(n), M(k))
    zone = "T" if abs(v) > 1e250 else "B"
    emit("BinomialCoefficient", zone, [n, k], v)
    if v > 0:
        emit("LogBinomialCoefficient", zone, [n, k], mp.log(v))
for n, k in [(10200, 200), (1e6, 5e5), (1e8, 10), (3e4, 1.5e4)]:
    emit("LogBinomialCoefficient", "T", [n, k], mp.log(mp.binomial(M(n), M(k))))
for a, b in [(0.5, 0.5), (2, 3), (10, 20), (0.1, 5), (300, 200), (1e-3, 1e-3), (1e-300, 2),
             (1, 1), (1e6, 1e6), (1e6, 0.5), (0.5, 1e8), (50, 1e5), (1.5, 1e300), (3000, 4000),
             (11, 1e6)]:
    zone = "T" if max(a, b) > 1e5 or min(a, b) < 1e-6 else "B"
    with mp.workdps(400):  # a + b must not lose the smaller term
        v = mp.log(mp.beta(M(a), M(b)))
    emit("LogBeta", zone, [a, b], v)
for x in [1e-300, 1e-10, 0.01, 0.3, 1.0, 1.4616321449683622, 1.46163214496, 2.5, 7.25, 29.9,
          30, 150, 1e5, 1e15, 1e300]:
    zone = "T" if x < 1e-6 or x > 1e6 else "B"
    emit("Digamma", zone, [x], mp.digamma(M(x)))
    emit("Trigamma", zone, [x], mp.psi(1, M(x)))

# ---------------------------------------------------- incomplete gamma, beta

def gam_q(a, x):
    # The lower series converges slowly above the shape: there the upper
    # integral is the one computed.
    a, x = mpf(a), mpf(x)
    if x >= a:
        return mp.gammainc(a, x, mp.inf, regularized=True)
    return 1 - mp.gammainc(a, 0, x, regularized=True)


def gam_p(a, x):
    a, x = mpf(a), mpf(x)
    if x >= a:
        return 1 - mp.gammainc(a, x, mp.inf, regularized=True)
    return mp.gammainc(a, 0, x, regularized=True)


def ibeta_cf(a, b, x, xc):
    """I_x(a, b) by its continued fraction (modified Lentz), which converges
    for x below (a + 1)/(a + b + 2); xc = 1 - x."""
    tiny = mpf(10) ** (-3 * mp.dps)
    eps = mpf(10) ** (-mp.dps + 3)

    def clip(v):
        return tiny if abs(v) < tiny else v

    c = mpf(1)
    d = 1 / clip(1 - (a + b) * x / (a + 1))
    f = d
    for m in range(1, 10 ** 7):
        num = m * (b - m) * x / ((a + 2 * m - 1) * (a + 2 * m))
        d = 1 / clip(1 + num * d)
        c = clip(1 + num / c)
        f *= c * d
        num = -(a + m) * (a + b + m) * x / ((a + 2 * m) * (a + 2 * m + 1))
        d = 1 / clip(1 + num * d)
        c = clip(1 + num / c)
        delta = c * d
        f *= delta
        if abs(delta - 1) < eps:
            break
    front = mp.exp(a * mp.log(x) + b * mp.log(xc) - mp.log(a) - mp.log(mp.beta(a, b)))
    return front * f


def ibeta(a, b, x, xc=None):
    """Regularised I_x(a, b); xc = 1 - x, exact, when the caller has it."""
    a, b, x = mpf(a), mpf(b), mpf(x)
    xc = 1 - x if xc is None else mpf(xc)
    if x < (a + 1) / (a + b + 2):
        return ibeta_cf(a, b, x, xc)
    return 1 - ibeta_cf(b, a, xc, x)


for a, b, x in [(0.5, 3, 0.2), (2.5, 30, 0.01), (30, 2.5, 0.97), (0.001, 0.5, 0.3), (200, 200, 0.52)]:
    want = mp.betainc(mpf(a), mpf(b), 0, mpf(x), regularized=True)
    assert abs(ibeta(a, b, x) - want) < mpf(10) ** -40, (a, b, x)


shapes = [1e-3, 0.01, 0.1, 0.5, 1.0, 2.5, 7.0, 20.0, 99.5, 150.0, 1000.0, 1e4, 1e5, 1e6]
for a in shapes:
    sd = math.sqrt(a)
    xs = {a * 1e-3, 0.3 * a, a - 5 * sd, a - sd, a - 1, a, a + 1, a + sd, a + 5 * sd, 2 * a + 10,
          a + 30 * sd + 40, 1e-300 + 1e-5 * a}
    for x in sorted(v for v in xs if v > 0):
        for name, f in (("IncompleteGammaP", gam_p), ("IncompleteGammaQ", gam_q)):
            v = f(a, x)
            emit(name, prob_zone(v, a < 0.01 or a > 1e5), [a, x], v)
bvals = [0.001, 0.5, 1.0, 2.5, 30.0, 200.0, 1e4, 1e6]
for a in bvals:
    for b in bvals:
        m = a / (a + b)
        sd = math.sqrt(a * b / ((a + b) ** 2 * (a + b + 1)))
        xs = {1e-300, 1e-10, 0.001, 0.2, 0.5, 0.93, 0.999, m, m - 3 * sd, m + 3 * sd,
              (a + 1) / (a + b + 2), 1 - 1e-10}
        for x in sorted(v for v in xs if 0 < v < 1):
            v = ibeta(M(a), M(b), M(x))
            emit("IncompleteBeta", prob_zone(v, min(a, b) < 0.01 or max(a, b) > 1e5), [a, b, x], v)

# ------------------------------------------------------------------ Bessel

for n in [0, 1, 2, 3, 5, 12, 30, 50, 100]:
    for x in [1e-5, 0.2, 1.0, 3.7, 3.75, 9.0, 25.0, 100.0, 300.0, 699.0, 700.0, -2.5, -50.0]:
        v = mp.besseli(n, M(x))
        emit("BesselI", "T" if n > 50 or abs(x) > 500 else "B", [n, x], v)

# -------------------------------------------------------------- chi-squared

def chisq_q(x, df):
    return gam_q(M(df) / 2, M(x) / 2)


def chisq_pdf(x, df):
    h = M(df) / 2
    return mp.exp((h - 1) * mp.log(M(x)) - M(x) / 2 - h * mp.log(2) - mp.loggamma(h))


dfs = [0.1, 0.5, 1, 2, 3, 5, 17.5, 60, 1000, 1e4, 1e6]
for df in dfs:
    xs = [1e-10, 0.001, 0.3, 1, 3.84, 11, 40, 130, 0.5 * df, df, 1.5 * df, df + 10 * math.sqrt(2 * df),
          3 * df + 1000]
    for x in sorted(set(xs)):
        v = chisq_q(x, df)
        ext = df < 0.5 or df > 1e5
        emit("ChiSquaredSignificance", prob_zone(v, ext), [x, df], v)
        d = chisq_pdf(x, df)
        emit("ChiSquaredDensity", "T" if ext or d < 1e-10 else "B", [x, df], d)
inv_ps = [1e-300, 1e-100, 1e-12, 1e-6, 0.001, 0.05, 0.5, 0.9, 0.999, 1 - 1e-6, 1 - 1e-12]
for df in [0.1, 0.5, 1, 2, 5, 17.5, 60, 1e4, 1e6]:
    for p in inv_ps:
        x = invert(lambda x: chisq_q(x, df), M(p), df, False)
        emit("InverseChiSquared", "T" if p < 1e-6 or p > 1 - 1e-6 or df < 0.5 or df > 1e5 else "B",
             [p, df], x)

# --------------------------------------------------- noncentral chi-squared

def ncx2_pdf(x, n, theta):
    x, n, theta = mpf(x), mpf(n), mpf(theta)
    if theta == 0:
        return chisq_pdf(x, n)
    if n == 0:
        return theta / x * ncx2_pdf(x, 4, theta)
    nu = n / 2 - 1
    return (mp.exp(-(x + theta) / 2 + mp.log(x / theta) * (nu / 2)) / 2 *
            mp.besseli(nu, mp.sqrt(theta * x)))


def ncx2_cdf(x, n, theta):
    """Poisson(theta/2) mixture of chi-squared(n + 2j) distribution functions,
    P(n/2 + j, x/2), carried by recurrence in the direction in which the
    terms add: downwards from the top for the lower tail, upwards for the
    upper tail."""
    x, theta = M(x), M(theta)
    y, lam = x / 2, theta / 2
    mean = n + theta
    top = int(max(lam, y) + 60 * mp.sqrt(max(lam, y)) + 200)
    weights = [mp.exp(-lam)]
    for j in range(top):
        weights.append(weights[-1] * lam / (j + 1))
    a0 = mpf(n) / 2

    def term(a):  # y^a e^-y / Gamma(a + 1)
        return mp.exp(a * mp.log(y) - y - mp.loggamma(a + 1))

    if x <= mean:
        p = gam_p(a0 + top, y)
        total = weights[top] * p
        t = term(a0 + top - 1)
        for j in range(top - 1, -1, -1):
            p += t  # P(a, y) = P(a + 1, y) + y^a e^-y / Gamma(a + 1)
            total += weights[j] * p
            t = t * (a0 + j) / y
        return total
    q = gam_q(a0, y) if n > 0 else mpf(0)
    total = weights[0] * q
    t = term(a0)
    for j in range(1, top + 1):
        q += t
        total += weights[j] * q
        t = t * y / (a0 + j)
    return 1 - total


for n, theta, x in [(3, 4.0, 5.0), (2, 30.0, 45.0), (1, 0.5, 0.3), (0, 4.0, 2.0)]:
    mass = mp.exp(-mpf(theta) / 2) if n == 0 else 0
    quad = mass + mp.quad(lambda r: 2 * r * ncx2_pdf(r * r, n, theta), [0, mp.sqrt(x)])
    assert abs(quad - ncx2_cdf(x, n, theta)) < mpf(10) ** -35, (n, theta, x)
for n in [0, 1, 2, 3, 5, 8, 25, 100]:
    for theta in [0.0, 0.5, 4.0, 30.0, 300.0, 1000.0, 1e4]:
        if n == 0 and theta == 0:
            continue  # all the mass at the origin
        mean, sd = n + theta, math.sqrt(2 * (n + 2 * theta))
        xs = {0.05, 1.0, 9.5, mean, max(0.01, mean - 3 * sd), mean + 3 * sd, mean + 10 * sd, 0.3 * mean + 0.01}
        if n == 5 and theta == 1000.0:
            xs.add(1300.0)
        for x in sorted(v for v in xs if v > 0):
            v = ncx2_cdf(x, n, theta)
            ext = theta > 1000
            emit("NoncentralChiSquared", prob_zone(v, ext), [x, n, theta], v)
            d = ncx2_pdf(x, n, theta)
            emit("NoncentralChiSquaredDensity", "T" if ext or d < 1e-10 else "B", [x, n, theta], d)
for n in [0, 1, 2, 5, 25]:
    for theta in [0.5, 4.0, 30.0, 1000.0, 1e4]:
        for p in [1e-12, 0.001, 0.05, 0.5, 0.95, 0.999, 1 - 1e-9]:
            if n == 0 and p <= math.exp(-theta / 2):
                continue
            x = invert(lambda x: ncx2_cdf(x, n, theta), M(p), n + theta, True)
            emit("InverseNoncentralChiSquared", "T" if p < 1e-6 or p > 1 - 1e-6 or theta > 1000 else "B",
                 [p, n, theta], x)
emit("InverseNoncentralChiSquared", "B", [0.95, 5, 1000.0],
     solve(lambda x: ncx2_cdf(x, 5, 1000.0), M(0.95), mpf(1000), mpf(1300)))

# ------------------------------------------------------------------- F and t

def f_upper(x, d1, d2):
    x, d1, d2 = M(x), M(d1), M(d2)
    return ibeta(d2 / 2, d1 / 2, d2 / (d2 + d1 * x), d1 * x / (d2 + d1 * x))


f_dfs = [0.1, 0.5, 1, 3, 12.5, 60, 1e4, 1e6]
for d1 in f_dfs:
    for d2 in f_dfs:
        for x in [1e-8, 0.01, 0.5, 1.0, 2.7, 9.0, 60.0, 1e4]:
            v = f_upper(x, d1, d2)
            emit("FTestSignificance", prob_zone(v, min(d1, d2) < 0.5 or max(d1, d2) > 1e5), [x, d1, d2], v)
for d1 in [0.1, 0.5, 1, 3, 12.5, 1e4, 1e6]:
    for d2 in [0.5, 1, 4, 30, 500, 1e4, 1e6]:
        for p in [1e-300, 1e-12, 0.001, 0.05, 0.5, 0.999, 1 - 1e-12]:
            x = invert(lambda x: f_upper(x, d1, d2), M(p), 1.0, False)
            if x is None:
                continue  # beyond the double range
            zone = "T" if p < 1e-6 or p > 1 - 1e-6 or min(d1, d2) < 0.5 or max(d1, d2) > 1e5 else "B"
            emit("InverseFTest", zone, [p, d1, d2], x)


def t_two(t, df):
    t, df = M(t), M(df)
    return ibeta(df / 2, mpf(1) / 2, df / (df + t * t), t * t / (df + t * t))


def t_pdf(t, df):
    t, df = M(t), M(df)
    return mp.exp(mp.loggamma((df + 1) / 2) - mp.loggamma(df / 2) - mp.log(df * mp.pi) / 2 -
                  (df + 1) / 2 * mp.log1p(t * t / df))


t_dfs = [0.1, 0.5, 1, 2.5, 10, 45, 1000, 1e4, 1e6]
for df in t_dfs:
    for t in [-1e10, -40, -3, -0.4, 1e-8, 0.001, 1, 2.2, 7, 30, 300, 1e5]:
        v = t_two(t, df)
        ext = df < 0.5 or df > 1e5
        emit("TTestSignificance", prob_zone(v, ext), [t, df], v)
        d = t_pdf(t, df)
        emit("StudentTDensity", "T" if ext or d < 1e-10 else "B", [t, df], d)
for df in [0.1, 0.5, 1, 2.5, 10, 45, 1e4, 1e6]:
    for p in [1e-300, 1e-12, 1e-9, 0.001, 0.05, 0.3, 0.8, 0.999, 1 - 1e-12]:
        t = invert(lambda t: t_two(t, df), M(p), 1.0, False)
        if t is None:
            continue
        zone = "T" if p < 1e-6 or p > 1 - 1e-6 or df < 0.5 or df > 1e5 else "B"
        emit("InverseStudentT", zone, [p, df], t)
    for p in [1e-300, 1e-12, 0.025, 0.3, 0.5, 0.7, 0.975, 1 - 1e-12]:
        if p == 0.5:
            emit("InverseTCdf", "B", [p, df], mpf(0))
            continue
        q = 2 * min(M(p), 1 - M(p))
        t = invert(lambda t: t_two(t, df), q, 1.0, False)
        if t is None:
            continue
        zone = "T" if p < 1e-6 or p > 1 - 1e-6 or df < 0.5 or df > 1e5 else "B"
        emit("InverseTCdf", zone, [p, df], t if p > 0.5 else -t)

# ------------------------------------------------------------- noncentral t

def nct_cdf_nonneg(t, df, delta):
    # t >= 0: Phi(-delta) + 1/2 sum_j (p_j I_x(j + 1/2, df/2) + q_j I_x(j + 1, df/2)).
    x = t * t / (t * t + df)
    lam = delta * delta / 2
    s = ncdf(-delta)
    if x == 0:
        return s
    half = mpf(1) / 2
    j = 0
    total = mpf(0)
    while True:
        pj = mp.exp(-lam) * lam ** j / mp.factorial(j)
        qj = delta * mp.exp(-lam) * lam ** j / (mp.sqrt(2) * mp.gamma(j + mpf(3) / 2))
        term = pj * ibeta(j + half, df / 2, x, df / (t * t + df)) + qj * ibeta(j + 1, df / 2, x, df / (t * t + df))
        total += term
        if j > lam + 20 and abs(term) < mpf(10) ** (-mp.dps - 5):
            break
        j += 1
    return s + total / 2


def nct_cdf(t, df, delta):
    t, df, delta = M(t), M(df), M(delta)
    if t >= 0:
        return nct_cdf_nonneg(t, df, delta)
    return 1 - nct_cdf_nonneg(-t, df, -delta)


def nct_cdf_exact(t, df, delta):
    # Raise the working precision until the digits lost to cancellation are covered.
    for extra in (0, 100, 400, 1200):
        with mp.workdps(60 + extra):
            v = nct_cdf(t, df, delta)
            if v != 0 and mp.log10(abs(v)) > -(extra + 40):
                return +v
    return v


def nct_pdf(t, df, delta):
    t, df, delta = M(t), M(df), M(delta)
    if t == 0:
        return mp.exp(mp.loggamma((df + 1) / 2) - mp.loggamma(df / 2) - delta ** 2 / 2) / mp.sqrt(df * mp.pi)
    for extra in (0, 100, 400, 1200):
        with mp.workdps(80 + extra):
            v = df / t * (nct_cdf(t * mp.sqrt(1 + 2 / df), df + 2, delta) - nct_cdf(t, df, delta))
            if v != 0 and mp.log10(abs(v)) > -(extra + 50):
                return +v
    return v


for df in [0.5, 2, 7.5, 30, 1000]:
    for delta in [-1, 0.8, 2.5, 10, 20]:
        for t in [-4, -1, 0, 0.5, 2, 6, 20, 60]:
            v = nct_cdf_exact(t, df, delta)
            ext = df < 1 or abs(delta) > 8
            emit("NoncentralTCdf", prob_zone(v, ext), [t, df, delta], v)
            d = nct_pdf(t, df, delta)
            emit("NoncentralTDensity", "T" if ext or d < 1e-10 else "B", [t, df, delta], d)
emit("NoncentralTCdf", "B", [20.0, 20.0, 20.0], nct_cdf_exact(20.0, 20.0, 20.0))
emit("NoncentralTDensity", "T", [30.0, 50.0, 1e-6], nct_pdf(30.0, 50.0, 1e-6))

# ------------------------------------------------- counts, beta, logistic

for mean in [0.0, 0.1, 1, 4.5, 30, 200, 1e4, 1e5]:
    for k in sorted({0, 1, 3, 10, 40, 220, int(mean), int(mean + 3 * math.sqrt(mean) + 1),
                     max(0, int(mean - 5 * math.sqrt(mean)))}):
        v = gam_q(k + 1, M(mean))
        emit("PoissonCdf", prob_zone(v), [mean, k], v)
emit("PoissonCdf", "B", [100000.0, 100000], gam_q(100001, 100000))
for k in [0, 1, 4, 17, 200, 1e4]:
    for r in [0.5, 1, 3.5, 20, 1e4]:
        for p in [0.05, 0.4, 0.9, 0.98]:
            v = mp.binomial(M(k) + M(r) - 1, M(k)) * M(p) ** M(r) * (1 - M(p)) ** M(k)
            emit("NegBinomialProbability", "T" if v < 1e-10 else "B", [k, r, p], v)
            emit("NegBinomialLogDensity", "T" if v < 1e-10 else "B", [k, r, p], mp.log(v))
for x in [1e-10, 0.001, 0.3, 0.5, 0.99, 1 - 1e-9]:
    for a in [0.5, 2, 9, 1e4]:
        for b in [0.7, 3, 40, 1e5]:
            X, A, B = M(x), M(a), M(b)
            v = (A - 1) * mp.log(X) + (B - 1) * mp.log1p(-X) - mp.log(mp.beta(A, B))
            emit("LogBetaDensity", "T" if max(a, b) > 1000 else "B", [x, a, b], v)
for x in [-745, -500, -400, -60, -36.8, -20, -5, -0.1, 0, 0.1, 3, 20, 36, 37, 60, 400.5, 500, 700]:
    emit("LogLogisticCdf", "T" if abs(x) > 30 else "B", [x], -mp.log1p(mp.exp(-M(x))))
for x in [-700, -500, -400.5, -300, -30, -2, 0, 0.5, 10, 40]:
    for c in [0.01, 1, 3.5, 1e6]:
        emit("LogisticCdf", "T" if abs(x) > 20 else "B", [x, c], 1 / (1 + M(c) * mp.exp(-M(x))))
# Densities close to 1, whose logarithms are small.
for k, r, p in [(0, 0.001, 0.5), (0, 1e-6, 0.3), (0, 0.02, 0.99), (1, 0.001, 0.5)]:
    v = mp.binomial(M(k) + M(r) - 1, M(k)) * M(p) ** M(r) * (1 - M(p)) ** M(k)
    emit("NegBinomialLogDensity", "B", [k, r, p], mp.log(v))

# ---------------------------------------------------------------------- GED

def ged_scale(c):
    return mp.sqrt(mpf(2) ** (-c) * mp.gamma(c / 2) / mp.gamma(3 * c / 2))


def ged_cdf(x, c):
    x, c = mpf(x), mpf(c)
    if x == 0:
        return mpf(1) / 2
    z = abs(x) / ged_scale(c)
    q = gam_q(c / 2, z ** (2 / c) / 2)
    return q / 2 if x < 0 else 1 - q / 2


for c in [0.1, 0.5, 1, 1.5, 2, 3, 10]:
    for x in [-100, -10, -4, -1.3, -0.2, 1e-6, 0.05, 0.7, 2, 6.5, 40]:
        v = ged_cdf(M(x), M(c))
        emit("GedCdf", prob_zone(v, c < 0.5), [x, c], v)
    for p in [1e-300, 1e-12, 0.001, 0.1, 0.45, 0.5, 0.6, 0.975, 0.99999, 1 - 1e-12]:
        pm = M(p)
        if p == 0.5:
            emit("InverseGed", "B", [p, c], mpf(0))
            continue
        tail = 2 * min(pm, 1 - pm)
        cm = M(c)
        big = invert(lambda t: gam_q(cm / 2, t), tail, 1.0, False)
        x = ged_scale(cm) * (2 * big) ** (cm / 2)
        emit("InverseGed", "T" if p < 1e-6 or p > 1 - 1e-6 or c < 0.5 else "B", [p, c], -x if p < 0.5 else x)

# --------------------------------------------------------------- GP and GEV

for k in [-0.5, -1e-9, 0.0, 1e-9, 1e-5, 0.3, 2.0]:
    for m, s in [(0.0, 1.0), (1.0, 2.0)]:
        K, Mm, S = M(k), M(m), M(s)
        for x in [1.000000001, 1.5, 2.0, 4.0, 30.0]:
            z = (M(x) - Mm) / S
            if z <= 0:
                continue
            e = 1 - K * z
            if k == 0:
                cdf, logd = 1 - mp.exp(-z), -mp.log(S) - z
            elif e <= 0:
                continue
            else:
                cdf, logd = 1 - e ** (1 / K), -mp.log(S) + (1 / K - 1) * mp.log(e)
            emit("GpCdf", "B" if cdf > 1e-6 else "T", [x, k, m, s], cdf)
            emit("GpLogDensity", "B", [x, k, m, s], logd)
        for p in [1e-12, 0.01, 0.37, 0.9, 1 - 1e-9]:
            P = M(p)
            v = Mm - S * mp.log1p(-P) if k == 0 else Mm + S / K * (1 - (1 - P) ** K)
            emit("InverseGp", "T" if p < 1e-6 or p > 1 - 1e-6 else "B", [p, k, m, s], v)
        for x in [-3.0, -0.5, 0.5, 1.0, 1.7, 6.0, 25.0]:
            z = (M(x) - Mm) / S
            d = 1 - K * z
            if k != 0 and d <= 0:
                continue
            if k == 0:
                cdf, logd = mp.exp(-mp.exp(-z)), -mp.exp(-z) - z - mp.log(S)
            else:
                cdf, logd = mp.exp(-d ** (1 / K)), (1 / K - 1) * mp.log(d) - d ** (1 / K) - mp.log(S)
            emit("GevCdf", prob_zone(cdf), [x, k, m, s], cdf)
            emit("GevLogDensity", "B", [x, k, m, s], logd)
        for p in [1e-12, 0.01, 0.37, 0.81, 1 - 1e-9]:
            P = M(p)
            y = -mp.log(P)
            v = Mm - S * mp.log(y) if k == 0 else Mm + S / K * (1 - y ** K)
            emit("InverseGev", "T" if p < 1e-6 or p > 1 - 1e-6 else "B", [p, k, m, s], v)

# ------------------------------------------------------------------- Nyblom
# X = sum of P integrals of squared Brownian bridges; Laplace transform
# (w / sinh w)^(P/2), w = sqrt(2s). P(X <= x) by the series in parabolic
# cylinder functions; P = 1 is the Cramer-von Mises limit (checked against its
# published quantiles) and odd P is checked by convolution with the series
# for P - 1, an independent route.

def nyblom_cdf(x, P, eps=mpf(10) ** -45):
    x = mpf(x)
    if x <= 0:
        return mpf(0)  # flat to all orders at the origin
    m = mpf(P) / 2
    s = mpf(0)
    for j in range(0, 100000):
        a = m + 2 * j
        t = mp.rf(m, j) / mp.factorial(j) * mp.exp(-a * a / (4 * x)) * mp.pcfd(m - 1, a / mp.sqrt(x))
        s += t
        if a * a / (4 * x) > m + 5 and abs(t) < eps * abs(s):
            break
    return 2 ** (m + mpf(1) / 2) / mp.sqrt(mp.pi) * x ** (-m / 2) * s


for q, want in [("0.34730", "0.90"), ("0.46136", "0.95"), ("0.74346", "0.99")]:
    assert abs(nyblom_cdf(mpf(q), 1) - mpf(want)) < mpf("2e-5")
for P, x in [(3, "0.8"), (5, "1.3")]:
    dens = lambda u: mp.diff(lambda v: nyblom_cdf(v, 1), u)
    conv = mp.quad(lambda u: nyblom_cdf(mpf(x) - u, P - 1) * dens(u), [0, mpf(x) / 4, mpf(x) / 2, mpf(x)])
    assert abs(conv - nyblom_cdf(mpf(x), P)) < mpf(10) ** -15, (P, x)
for P in [1, 2, 3, 4, 5, 7, 10, 20]:
    mean = P / 6.0
    for x in sorted({0.01, 0.05, 0.2, 0.353, 0.47, 0.748, 1.0, 1.5, 2.5, 4.0, mean, mean * 0.5, mean * 2}):
        emit("NyblomTailProbability", "B", [x, P], 1 - nyblom_cdf(M(x), P))
# The far upper tail, down to 1e-40: 1 - F at as many more digits as the tail
# is small, the series summed until its terms fall below 1e-90. For P = 1 it
# is checked against Smirnov's integrals over the spectrum's gaps, an
# independent route with nothing to cancel.


def smirnov_tail(x):
    x, s = mpf(x), mpf(0)
    for k in range(1, 4):
        lo = (2 * k - 1) * mp.pi
        pts = [lo] + [lo + mpf(10) ** -j for j in range(8, 0, -1)] + [(2 * k - mpf(1) / 2) * mp.pi, 2 * k * mp.pi]
        f = lambda l: mp.sqrt(-l / mp.sin(l)) * mp.exp(-l * l * x / 2) / l
        s += (-1) ** (k + 1) * mp.quad(f, pts, maxdegree=10)
    return 2 * s / mp.pi


for x in [5, 17]:
    with mp.workdps(100):
        far = 1 - nyblom_cdf(mpf(x), 1, mpf(10) ** -90)
    assert abs(smirnov_tail(x).real / far - 1) < mpf(10) ** -17, x
for P in [1, 2, 3, 5, 8, 13, 20, 40]:
    for x in [0.9, 1.6, 3.0, 5.0, 8.0, 12.5, 17.0, 24.0]:
        x = x + (P / 6.0 if P > 5 else 0.0)
        with mp.workdps(100):
            v = 1 - nyblom_cdf(M(x), P, mpf(10) ** -90)
        if mpf("1e-40") <= v <= mpf("0.05"):
            emit("NyblomTailProbability", "T", [x, P], v)

# ------------------------------------------------ quadratic forms (Imhof)
# P(sum w_i z_i^2 <= x) = 1/2 - (1/pi) int_0^inf sin(theta(u)) / (u rho(u)) du;
# lines: QuadFormCdf zone x w_1 ... w_n value. The oscillatory integral is
# summed between the zeros of its tail (mpmath quadosc); the method is checked
# against closed forms first.

def qform_cdf_two(x, w1, w2):
    """Two weights: condition on z2 = s, P(w1 z1^2 <= x - w2 s^2), over s >= 0 with
    density 2 phi(s). Imhof's integral oscillates too slowly there when x is small
    (quadosc goes wrong at x = 1e-9 for weights 1, -1 and at x = 1e-4 for 1, 1e-3)."""
    def inner(s):
        c = (x - w2 * s * s) / w1  # z1^2 <= c when w1 > 0, z1^2 >= c when w1 < 0
        below = mp.erf(mp.sqrt(c / 2)) if c > 0 else mpf(0)
        return (below if w1 > 0 else 1 - below) * 2 * mp.npdf(s)
    cuts = [mpf(0), mpf(1), mpf(5), mpf(40)]
    if x / w2 > 0:
        s0 = mp.sqrt(x / w2)
        cuts += [s0 / 2, s0, 2 * s0]
    cuts = sorted(set(c for c in cuts if c <= 40))
    return mp.quad(inner, cuts)


def qform_cdf(x, w):
    x, w = M(x), [M(v) for v in w]
    if len(w) == 2:
        return qform_cdf_two(x, w[0], w[1])

    def f(u):
        if u == 0:
            return (sum(w) - x) / 2
        th = (sum(mp.atan(v * u) for v in w) - x * u) / 2
        rho = mp.exp(sum(mp.log1p((v * u) ** 2) for v in w) / 4)
        return mp.sin(th) / (u * rho)

    scale = max(abs(v) for v in w)
    cuts = [0] + [mpf(10) ** k / scale for k in range(-3, 7)]
    if x == 0:
        integral = mp.quad(f, cuts + [mp.inf])
    else:
        integral = mp.quadosc(f, [0, mp.inf], omega=abs(x) / 2)
    return mpf(1) / 2 - integral / mp.pi


with mp.workdps(30):
    for x in [0.3, 8.0, 40.0]:  # exponentials of means 6 and 2
        want = 1 - (6 * mp.exp(-mpf(x) / 6) - 2 * mp.exp(-mpf(x) / 2)) / 4
        assert abs(qform_cdf(x, [1, 3, 1, 3]) - want) < mpf(10) ** -20, x
    assert abs(qform_cdf(2.5, [2, 2, 2]) - mp.gammainc(1.5, 0, 0.625, regularized=True)) < mpf(10) ** -20
    assert abs(qform_cdf(3.0, [2, 2]) - (1 - mp.exp(-mpf(3) / 4))) < mpf(10) ** -20
    forms = [([1, 3, 1, 3], [0.3, 2, 8, 20, 40]),
             ([1, -1], [-5, -1.5, 0, 1e-9, 1.5, 5]),
             ([2, 1, 0.5, -0.7, -0.2], [-3, -0.5, 0, 0.7, 2.5, 6, 15]),
             ([1, 1e-3], [1e-4, 0.1, 1, 10]),
             ([1e-5, -1e-6, 2e-6], [-1e-6, 1e-6, 1.3e-5, 1e-4]),
             ([5, 4, 3, 2, 1, 0.5, 0.25], [2, 5, 15.75, 30, 60]),
             ([-1, -2, -3], [-20, -6, -1, 0.5])]
    for w, xs in forms:
        for x in xs:
            emit("QuadFormCdf", "B", [x] + w, qform_cdf(x, w))
