#!/usr/bin/python3
# Writes examples_mpmath.tsv: the values of the reference's function examples
# (tools/refdoc/descriptions.txt, [fn NAME] blocks) for the elementary,
# special, distribution and complex functions, computed by mpmath at 40 digits
# from their definitions (never from the program). The test FunctionExamples
# compares each example with its row.
#
#   /usr/bin/python3 tests/app/function_examples/make_examples_mpmath.py
#
# Columns: function, call as the reference writes it, value, tolerance
# (relative; for a matrix relative to its largest element), why the
# tolerance is looser than 1e-12 where it is.
import os
import mpmath as mp
from mpmath import mpf, mpc

mp.mp.dps = 40
HERE = os.path.dirname(os.path.abspath(__file__))

CLOSED = 1e-12


def num(x):
    if x is None:
        return "NA"
    if isinstance(x, bool):
        return str(int(x))
    if isinstance(x, int):
        return str(x)
    if isinstance(x, (mpc, complex)):
        return "(%s,%s)" % (num(mp.re(x)), num(mp.im(x)))
    return mp.nstr(mpf(x), 17, strip_zeros=True, min_fixed=-5, max_fixed=17).replace("e+", "e")


def phi(x):
    return mp.npdf(x)


def Phi(x):
    return mp.ncdf(x)


def chi2_sf(x, k):
    return mp.gammainc(mpf(k) / 2, mpf(x) / 2, mp.inf, regularized=True)


def chi2_pdf(x, k):
    k = mpf(k)
    x = mpf(x)
    return x ** (k / 2 - 1) * mp.exp(-x / 2) / (2 ** (k / 2) * mp.gamma(k / 2))


def ncchi2_pdf(x, k, lam):
    # Poisson mixture of central chi-squared densities.
    return mp.nsum(lambda j: mp.exp(-mpf(lam) / 2) * (mpf(lam) / 2) ** j / mp.factorial(j) * chi2_pdf(x, k + 2 * j), [0, mp.inf])


def ncchi2_cdf(x, k, lam):
    return mp.nsum(lambda j: mp.exp(-mpf(lam) / 2) * (mpf(lam) / 2) ** j / mp.factorial(j)
                   * mp.gammainc((k + 2 * j) / mpf(2), 0, mpf(x) / 2, regularized=True), [0, mp.inf])


def t_pdf(x, n):
    n = mpf(n)
    return mp.gamma((n + 1) / 2) / (mp.sqrt(n * mp.pi) * mp.gamma(n / 2)) * (1 + mpf(x) ** 2 / n) ** (-(n + 1) / 2)


def t_cdf(x, n):
    n = mpf(n)
    x = mpf(x)
    tail = mp.betainc(n / 2, mpf(1) / 2, 0, n / (n + x * x), regularized=True) / 2
    return 1 - tail if x > 0 else tail


def f_sf(x, d1, d2):
    d1, d2, x = mpf(d1), mpf(d2), mpf(x)
    return mp.betainc(d2 / 2, d1 / 2, 0, d2 / (d2 + d1 * x), regularized=True)


def nct_pdf(x, n, d):
    # The density of (Z + d)/sqrt(V/n) by integrating over V.
    n, d, x = mpf(n), mpf(d), mpf(x)
    return mp.quad(lambda v: phi(x * mp.sqrt(v / n) - d) * mp.sqrt(v / n) * chi2_pdf(v, n), [0, n, 4 * n, mp.inf])


def nct_cdf(x, n, d):
    n, d, x = mpf(n), mpf(d), mpf(x)
    return mp.quad(lambda v: Phi(x * mp.sqrt(v / n) - d) * chi2_pdf(v, n), [0, n, 4 * n, mp.inf])


def ged_pdf(z, c):
    # Unit-variance generalised error density with shape c (c = 1 normal):
    # nu = 2/c in the usual parameterisation.
    nu = 2 / mpf(c)
    lam = mp.sqrt(2 ** (-2 / nu) * mp.gamma(1 / nu) / mp.gamma(3 / nu))
    return nu * mp.exp(-abs(mpf(z) / lam) ** nu / 2) / (lam * 2 ** (1 + 1 / nu) * mp.gamma(1 / nu))


def ged_cdf(x, c):
    x = mpf(x)
    half = mp.quad(lambda z: ged_pdf(z, c), [0, abs(x)])
    return mpf(1) / 2 + half if x > 0 else mpf(1) / 2 - half


def char_fn_gp(x, cf):
    # P(X <= x) by Gil-Pelaez from the characteristic function.
    x = mpf(x)
    f = lambda t: mp.im(mp.exp(-1j * t * x) * cf(t)) / t
    # Unit steps while the integrand oscillates strongly, then doubling ones.
    points = [mpf(k) / 2 for k in range(0, 801)] + [400 * 2 ** k for k in range(1, 14)]
    integral = mp.quad(f, points)
    return mpf(1) / 2 - integral / mp.pi


def nyblom_cf(P):
    # E exp(itX) = (w / sinh w)^(P/2) with w = sqrt(-2it), the power taken
    # through log(w / sinh w) on the branch that is real on the real axis
    # (the principal power would jump as t grows).
    def cf(t):
        w = mp.sqrt(-2j * t)
        log_ratio = mp.log(w) - (w - mp.log(2) + mp.log(1 - mp.exp(-2 * w)))
        return mp.exp(mpf(P) / 2 * log_ratio)
    return cf


def hypoexp_sf(x, means):
    # P(sum of independent exponentials with distinct means > x).
    s = 0
    for j, mj in enumerate(means):
        p = mpf(1)
        for k, mk in enumerate(means):
            if k != j:
                p *= mpf(mj) / (mj - mk)
        s += p * mp.exp(-mpf(x) / mj)
    return s


def gev_cdf(x, k, m, s):
    z = (mpf(x) - m) / s
    if k == 0:
        return mp.exp(-mp.exp(-z))
    return mp.exp(-(1 - k * z) ** (1 / mpf(k)))


def gev_logpdf(x, k, m, s):
    z = (mpf(x) - m) / s
    return (1 / mpf(k) - 1) * mp.log(1 - k * z) - (1 - k * z) ** (1 / mpf(k)) - mp.log(s)


def gp_cdf(x, k, m, s):
    z = (mpf(x) - m) / s
    return 1 - (1 - k * z) ** (1 / mpf(k))


def gp_logpdf(x, k, m, s):
    z = (mpf(x) - m) / s
    return -mp.log(s) + (1 / mpf(k) - 1) * mp.log(1 - k * z)


def inv(f, target, x0):
    return mp.findroot(lambda x: f(x) - target, x0)


def logmvn(S, u):
    S = mp.matrix(S)
    u = mp.matrix(u)
    n = S.rows
    q = (u.T * mp.inverse(S) * u)[0]
    return -n * mp.log(2 * mp.pi) / 2 - mp.log(mp.det(S)) / 2 - q / 2


rows = []


def row(name, call, value, tol=CLOSED, why=""):
    rows.append((name, call, value, tol, why))


half = mpf(1) / 2
# Elementary functions.
row("SIN", "SIN(0.5)", mp.sin(half))
row("COS", "COS(0.5)", mp.cos(half))
row("TAN", "TAN(0.5)", mp.tan(half))
row("%COT", "%COT(0.5)", mp.cot(half))
row("%SEC", "%SEC(0.5)", mp.sec(half))
row("%CSC", "%CSC(0.5)", mp.csc(half))
row("%ACOS", "%ACOS(0.5)", mp.acos(half))
row("%ASIN", "%ASIN(0.5)", mp.asin(half))
row("%ATAN", "%ATAN(0.5)", mp.atan(half))
row("%COSH", "%COSH(0.5)", mp.cosh(half))
row("%SINH", "%SINH(0.5)", mp.sinh(half))
row("%TANH", "%TANH(0.5)", mp.tanh(half))
row("LOG", "LOG(10.0)", mp.log(10))
row("EXP", "EXP(1.5)", mp.exp(mpf("1.5")))
row("SQRT", "SQRT(2.0)", mp.sqrt(2))
row("ABS", "ABS(-2.5)", mpf("2.5"))
row("FLOAT", "FLOAT(7)/2", mpf("3.5"))
row("FIX", "FIX(-2.7)", -2)
row("%SIGN", "%SIGN(-0.3)", -1)
row("%TSIGN", "%TSIGN(-3.0,0.5)", 3)
row("%FRAC", "%FRAC(-1.25)", mpf("0.75"))
row("%ROUND", "%ROUND(2.345,2)", mpf("2.35"))
row("%NOPREC", "%NOPREC(1.0e-13)", 1)
row("%OVCHECK", "%OVCHECK(2.0e50)", None)
row("%MAX", "%MAX(1.5,-2.0)", mpf("1.5"))
row("%MIN", "%MIN(1.5,-2.0)", -2)
row("%IMAX", "%IMAX(3,-7)", 3)
row("%IMIN", "%IMIN(3,-7)", -7)
row("%IABS", "%IABS(-7)", 7)
row("%MOD", "%MOD(-7,3)", -1)
row("%IDIV", "%IDIV(-7,2)", -3)
row("%CLOCK", "%CLOCK(-7,3)", 2)
row("%BOXCOX", "%BOXCOX(2.0,0.5)", (mp.sqrt(2) - 1) / half)
row("%ANNUITY", "%ANNUITY(100.0,0.05,10.0)", 100 * (1 - mpf("1.05") ** -10) / mpf("0.05"))
row("%PAYMENT", "%PAYMENT(1000.0,0.05,10.0)", 1000 / ((1 - mpf("1.05") ** -10) / mpf("0.05")))
row("%FACTORIAL", "%FACTORIAL(10.0)", mp.factorial(10))
row("%BINOMIAL", "%BINOMIAL(10.0,3.0)", mp.binomial(10, 3))
# Special functions.
row("%GAMMA", "%GAMMA(4.5)", mp.gamma(mpf("4.5")))
row("%LNGAMMA", "%LNGAMMA(10.5)", mp.loggamma(mpf("10.5")))
row("%DIGAMMA", "%DIGAMMA(2.5)", mp.digamma(mpf("2.5")))
row("%TRIGAMMA", "%TRIGAMMA(2.5)", mp.psi(1, mpf("2.5")))
row("%LNBETA", "%LNBETA(2.5,3.5)", mp.log(mp.beta(mpf("2.5"), mpf("3.5"))))
row("%BETAINC", "%BETAINC(0.3,2.0,5.0)", mp.betainc(2, 5, 0, mpf("0.3"), regularized=True))
row("%GAMMAINC", "%GAMMAINC(2.0,3.0)", mp.gammainc(3, 0, 2, regularized=True))
row("%BESSELJ", "%BESSELJ(1,2.0)", mp.besseli(1, 2))
# Normal.
row("%DENSITY", "%DENSITY(1.5)", phi(mpf("1.5")))
row("%CDF", "%CDF(1.5)", Phi(mpf("1.5")))
row("%ZTEST", "%ZTEST(1.96)", 2 * (1 - Phi(mpf("1.96"))))
row("%INVNORMAL", "%INVNORMAL(0.975)", inv(Phi, mpf("0.975"), 2))
row("%LOGCDF", "%LOGCDF(4.0,1.0)", mp.log(Phi(half)))
row("%MILLS", "%MILLS(0.5)", phi(half) / Phi(half))
lam = lambda x: phi(x) / Phi(x)
row("%DMILLS", "%DMILLS(0.5)", mp.diff(lam, half))
row("%LOGDENSITY", "%LOGDENSITY(2.0,1.5)", logmvn([[2]], [1.5]))
row("%LOGDENSITYCV", "%LOGDENSITYCV(2.0,3.0,10.0)", -10 * mp.log(2 * mp.pi) / 2 - 10 * (mp.log(2) + mpf(3) / 2) / 2)
row("%LOGCONCDENSITY", "%LOGCONCDENSITY(2.0,10.0)", -10 * mp.log(2 * mp.pi) / 2 - (1 + mp.log(2)) * 10 / 2)
# t, F, chi-squared.
row("%TDENSITY", "%TDENSITY(1.5,5.0)", t_pdf(mpf("1.5"), 5))
row("%TTEST", "%TTEST(2.0,10.0)", 2 * (1 - t_cdf(2, 10)))
row("%INVTTEST", "%INVTTEST(0.05,10.0)", inv(lambda t: 2 * (1 - t_cdf(t, 10)), mpf("0.05"), 2))
row("%INVTCDF", "%INVTCDF(0.9,10.0)", inv(lambda t: t_cdf(t, 10), mpf("0.9"), 1))
nu = mpf(6)
row("%LOGTDENSITY", "%LOGTDENSITY(2.0,1.5,6.0)",
    mp.loggamma((nu + 1) / 2) - mp.loggamma(nu / 2) - mp.log(mp.pi * (nu - 2) * 2) / 2
    - (nu + 1) / 2 * mp.log(1 + mpf("1.5") ** 2 / ((nu - 2) * 2)))
row("%TDENSITYNC", "%TDENSITYNC(1.5,5.0,1.0)", nct_pdf(mpf("1.5"), 5, 1), 1e-10,
    "the noncentral t density is computed by a library series or an integral, good to about 1e-10")
row("%TCDFNC", "%TCDFNC(1.5,5.0,1.0)", nct_cdf(mpf("1.5"), 5, 1), 1e-10,
    "the noncentral t distribution is computed by a library series, good to about 1e-10")
row("%FTEST", "%FTEST(3.0,4.0,20.0)", f_sf(3, 4, 20))
row("%INVFTEST", "%INVFTEST(0.05,4.0,20.0)", inv(lambda x: f_sf(x, 4, 20), mpf("0.05"), 3), 1e-10,
    "an inverse found by iteration, to about 1e-10")
row("%CHISQR", "%CHISQR(3.84,1.0)", chi2_sf(mpf("3.84"), 1))
row("%CHISQRDENSITY", "%CHISQRDENSITY(2.0,3.0)", chi2_pdf(2, 3))
row("%INVCHISQR", "%INVCHISQR(0.05,3.0)", inv(lambda x: chi2_sf(x, 3), mpf("0.05"), 8), 1e-10,
    "an inverse found by iteration, to about 1e-10")
row("%CHISQRNC", "%CHISQRNC(5.0,3,2.0)", ncchi2_cdf(5, 3, 2), 1e-10,
    "the noncentral chi-squared is a Poisson-weighted series cut at a tolerance")
row("%CHISQRNCDENSITY", "%CHISQRNCDENSITY(5.0,3,2.0)", ncchi2_pdf(5, 3, 2), 1e-10,
    "the noncentral chi-squared is a Poisson-weighted series cut at a tolerance")
row("%INVCHISQRNC", "%INVCHISQRNC(0.5,3,2.0)", inv(lambda x: ncchi2_cdf(x, 3, 2), half, 4), 1e-8,
    "an inverse found by iteration on the noncentral series, to about 1e-8")
# Counts, beta, logistic.
row("%POISSON", "%POISSON(2.5,3)", mp.nsum(lambda j: mp.exp(-mpf("2.5")) * mpf("2.5") ** j / mp.factorial(j), [0, 3]))
row("%NEGBIN", "%NEGBIN(3.0,2.0,0.4)", mp.binomial(4, 3) * mpf("0.4") ** 2 * mpf("0.6") ** 3)
row("%LOGNEGBIN", "%LOGNEGBIN(3.0,2.0,0.4)", mp.log(mp.binomial(4, 3) * mpf("0.4") ** 2 * mpf("0.6") ** 3))
row("%LOGBETADENSITY", "%LOGBETADENSITY(0.3,2.0,5.0)",
    mp.log(mpf("0.3") * mpf("0.7") ** 4 / mp.beta(2, 5)))
row("%LNLOGISTIC", "%LNLOGISTIC(-1.0)", -mp.log(1 + mp.e))
row("%LOGISTIC", "%LOGISTIC(1.0,2.0)", 1 / (1 + 2 * mp.exp(-1)))
# Generalised error, Pareto, extreme value.
row("%GEDCDF", "%GEDCDF(1.0,1.5)", ged_cdf(1, mpf("1.5")))
row("%INVGED", "%INVGED(0.9,1.5)", inv(lambda x: ged_cdf(x, mpf("1.5")), mpf("0.9"), mpf("1.3")), 1e-10,
    "an inverse found by iteration, to about 1e-10")
row("%LOGGEDDENSITY", "%LOGGEDDENSITY(1.0,1.5,2.0)",
    mp.log(ged_pdf(1 / mp.sqrt(2), mpf("1.5")) / mp.sqrt(2)))
row("%GPCDF", "%GPCDF(2.0,0.25,0.5,1.5)", gp_cdf(2, mpf("0.25"), half, mpf("1.5")))
row("%LOGGPDENSITY", "%LOGGPDENSITY(2.0,0.25,0.5,1.5)", gp_logpdf(2, mpf("0.25"), half, mpf("1.5")))
row("%INVGP", "%INVGP(0.6,0.25,0.5,1.5)", inv(lambda x: gp_cdf(x, mpf("0.25"), half, mpf("1.5")), mpf("0.6"), 2))
row("%GEVCDF", "%GEVCDF(2.0,0.25,0.5,1.5)", gev_cdf(2, mpf("0.25"), half, mpf("1.5")))
row("%LOGGEVDENSITY", "%LOGGEVDENSITY(2.0,0.25,0.5,1.5)", gev_logpdf(2, mpf("0.25"), half, mpf("1.5")))
row("%INVGEV", "%INVGEV(0.6,0.25,0.5,1.5)", inv(lambda x: gev_cdf(x, mpf("0.25"), half, mpf("1.5")), mpf("0.6"), 1))
# Quadratic forms in normals and the stability test: pairs of equal weights
# make the form a sum of exponentials, whose distribution is closed.
row("%QFORMDPDF", "%QFORMDPDF(||1.0|1.0|2.0|2.0||,5.0)", 1 - hypoexp_sf(5, [2, 4]), 1e-10,
    "the distribution of the form is found by numerical inversion, good to about 1e-10")
row("%QFORMPDF", "%QFORMPDF(QA,5.0)", 1 - hypoexp_sf(5, [2, 4]), 1e-10,
    "the distribution of the form is found by numerical inversion, good to about 1e-10")
row("%NYBLOMTEST", "%NYBLOMTEST(0.47,1)", 1 - char_fn_gp(mpf("0.47"), nyblom_cf(1)), 1e-10,
    "an absolute accuracy of 1e-15 in the tail probability, and the peer's own quadrature")
# Complex numbers.
z = mpc(3, 4)
row("%CMPLX", "%CMPLX(3.0,4.0)", z)
row("%REAL", "%REAL(%CMPLX(3.0,4.0))", 3)
row("%IMAG", "%IMAG(%CMPLX(3.0,4.0))", 4)
row("%CABS", "%CABS(%CMPLX(3.0,4.0))", 5)
row("%ARG", "%ARG(%CMPLX(3.0,4.0))", mp.atan2(4, 3))
row("%CONJG", "%CONJG(%CMPLX(3.0,4.0))", mp.conj(z))
row("%CEXP", "%CEXP(%CMPLX(1.0,0.5))", mp.exp(mpc(1, half)))
row("%CLOG", "%CLOG(%CMPLX(3.0,4.0))", mp.log(z))
row("%CSQRT", "%CSQRT(%CMPLX(3.0,4.0))", mp.sqrt(z))
row("%UNIT", "%UNIT(0.5)", mp.expj(half))
row("%UNIT2", "%UNIT2(2,8)", mp.expj(2 * mp.pi * 1 / 8))
row("%ZLAG", "%ZLAG(2,1.0)", mp.expj(-2 * mp.pi * 1 / 8))

with open(os.path.join(HERE, "examples_mpmath.tsv"), "w") as out:
    out.write("# Written by make_examples_mpmath.py with mpmath %s at %d digits.\n" % (mp.__version__, mp.mp.dps))
    out.write("# function\tcall\tvalue\ttolerance\twhy looser\n")
    for name, call, value, tol, why in rows:
        out.write("%s\t%s\t%s\t%g\t%s\n" % (name, call, num(value), tol, why))
