"""Gauss-Newton standard errors of BOXJENK fits, computed independently.

For the BOXJENK Gauss-Newton golden (boxjenk_gn.prg). Each case is fitted
here by its own Gauss-Newton iterations on the residual function BOXJENK
minimises:
  - conditional least squares: e_t = z_t + sum c_k z_(t-k) - sum m_k e_(t-k)
    with residuals before the range's start taken as 0 and the AR presample
    read from the data;
  - exact likelihood (MAXL): the Kalman-filter innovations v_t with their
    variances f_t (relative to the innovation variance), in Harvey's
    state-space form with the stationary initial covariance from the
    Kronecker solution of P = T P T' + R R' (a form and a solution that
    BOXJENK does not use), scaled to exp(mean log f / 2) v_t / sqrt(f_t).
The standard errors are sqrt(diag(sigma^2 (J'J)^-1)) with J the central
difference Jacobian of those residuals and sigma^2 = sum r^2 / (n - k).
For the likelihood cases the file also holds the standard errors from the
numerical Hessian of minus the exact log likelihood (sigma^2 concentrated
out), which is what R's arima reports. Minus that log likelihood is
(n/2) log(sum r^2) plus a constant, so the two metrics differ only by the
term sum r_t r_t'' (residuals times their second derivatives) that J'J
leaves out: small for the MA(1) and AR(1) fits, but for the seasonal MA
of the seasonally differenced series (a misspecified model: its residuals
stay strongly autocorrelated) it takes the curvature to 0.42 of J'J, and
the Hessian's standard error is 1.53 times the Gauss-Newton one.

The data are R's presidents as make_boxjenk_gaps_reference.R writes them.
Run from tests/programs:  python3 make_boxjenk_gn_reference.py
(Debian's python3 3.11 with numpy 1.24).
"""
import csv
import math
import os
import sys

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
DIR = os.path.join(HERE, "boxjenk_gn.files")


def read_presidents():
    with open(os.path.join(DIR, "presidents.csv")) as f:
        rows = list(csv.reader(f))[1:]
    # Entry t (from 1) at index t; index 0 unused.
    return np.array([math.nan] + [math.nan if r[0] == "NA" else float(r[0]) for r in rows])


def difference(y, d, D, s):
    w = y.copy()
    for _ in range(d):
        w = shift_diff(w, 1)
    for _ in range(D):
        w = shift_diff(w, s)
    return w


def shift_diff(w, lag):
    out = np.full_like(w, math.nan)
    out[lag:] = w[lag:] - w[:-lag]
    return out


def poly_product(regular, seasonal, span, sign):
    """Dense 1 + sum c_k L^k of (1 + sign sum a_i L^i)(1 + sign sum A_j L^(j span))."""
    r = np.zeros(len(regular) + 1)
    r[0] = 1.0
    for i, a in enumerate(regular):
        r[i + 1] = sign * a
    q = np.zeros(len(seasonal) * span + 1)
    q[0] = 1.0
    for j, a in enumerate(seasonal):
        q[(j + 1) * span] = sign * a
    return np.convolve(r, q)


class Case:
    def __init__(self, name, y, first, last, d=0, D=0, span=4, ar=0, sar=0, ma=0, sma=0, const=False, exact=False):
        self.name, self.span, self.exact, self.const = name, span, exact, const
        self.nar, self.nsar, self.nma, self.nsma = ar, sar, ma, sma
        self.w = difference(y, d, D, span)
        self.first, self.last = first, last
        self.k = int(const) + ar + sar + ma + sma

    def split(self, x):
        i = 0
        mu = 0.0
        if self.const:
            mu, i = x[0], 1
        parts = []
        for n in (self.nar, self.nsar, self.nma, self.nsma):
            parts.append(list(x[i:i + n]))
            i += n
        return mu, parts

    def polys(self, x):
        mu, (ar, sar, ma, sma) = self.split(x)
        c = poly_product(ar, sar, self.span, -1.0)  # phi(L) Phi(L^s), stored as 1 + sum c_k L^k
        m = poly_product(ma, sma, self.span, 1.0)  # theta(L) Theta(L^s)
        return mu, c, m

    def residuals(self, x):
        return self.exact_residuals(x)[0] if self.exact else self.ls_residuals(x)

    def ls_residuals(self, x):
        mu, c, m = self.polys(x)
        a, b = self.first, self.last
        z = self.w - mu
        e = {}
        out = []
        for t in range(a, b + 1):
            s = z[t] + sum(c[k] * z[t - k] for k in range(1, len(c)))
            s -= sum(m[k] * e.get(t - k, 0.0) for k in range(1, len(m)))
            e[t] = s
            out.append(s)
        r = np.array(out)
        if not np.all(np.isfinite(r)):
            raise ValueError("missing data inside a least-squares range")
        return r

    def kalman(self, x):
        mu, c, m = self.polys(x)
        phi = -c[1:]
        theta = m[1:]
        p, q = len(phi), len(theta)
        n = max(p, q + 1)
        T = np.zeros((n, n))
        T[:p, 0] = phi
        T[:n - 1, 1:] = np.eye(n - 1)
        R = np.zeros(n)
        R[0] = 1.0
        R[1:q + 1] = theta
        RR = np.outer(R, R)
        P = np.linalg.solve(np.eye(n * n) - np.kron(T, T), RR.reshape(-1)).reshape(n, n)
        state = np.zeros(n)
        v, f = [], []
        for t in range(self.first, self.last + 1):
            if t > self.first:
                state = T @ state
                P = T @ P @ T.T + RR
            z = self.w[t] - mu
            if math.isnan(z):
                continue
            ft = P[0, 0]
            vt = z - state[0]
            gain = P[:, 0] / ft
            state = state + gain * vt
            P = P - np.outer(gain, P[0, :])
            v.append(vt)
            f.append(ft)
        return np.array(v), np.array(f)

    def exact_residuals(self, x):
        v, f = self.kalman(x)
        scale = math.exp(0.5 * np.mean(np.log(f)))
        return scale * v / np.sqrt(f), v, f

    def minus_loglik(self, x):
        v, f = self.kalman(x)
        n = len(v)
        S = np.sum(v * v / f)
        return 0.5 * (n * math.log(2 * math.pi) + n + n * math.log(S / n) + np.sum(np.log(f)))


def jacobian(case, x, h=1e-6):
    cols = []
    for i in range(len(x)):
        up, down = x.copy(), x.copy()
        up[i] += h
        down[i] -= h
        cols.append((case.residuals(up) - case.residuals(down)) / (2 * h))
    return np.column_stack(cols)


def gauss_newton(case, x):
    x = np.array(x, dtype=float)
    ss = np.sum(case.residuals(x) ** 2)
    for _ in range(500):
        r = case.residuals(x)
        J = jacobian(case, x)
        step = np.linalg.solve(J.T @ J, -J.T @ r)
        lam = 1.0
        while True:
            trial = x + lam * step
            try:
                tss = np.sum(case.residuals(trial) ** 2)
            except (ValueError, np.linalg.LinAlgError):
                tss = math.inf
            if tss <= ss or lam < 1e-10:
                break
            lam *= 0.5
        x, old = trial, ss
        ss = tss
        if np.max(np.abs(lam * step)) < 1e-12 or abs(old - ss) <= 1e-15 * ss:
            break
    return x


def hessian(fn, x, h=1e-4):
    k = len(x)
    H = np.zeros((k, k))
    for i in range(k):
        for j in range(k):
            e_i, e_j = np.eye(k)[i] * h, np.eye(k)[j] * h
            H[i, j] = (fn(x + e_i + e_j) - fn(x + e_i - e_j) - fn(x - e_i + e_j) + fn(x - e_i - e_j)) / (4 * h * h)
    return H


def main():
    y = read_presidents()
    # Entries 32..110 hold no missing value: the least-squares cases use
    # them (with the differences and the AR presample inside them); the
    # likelihood cases run over the whole series and its six gaps.
    cases = [
        (Case("sma.ml", y, 6, 120, D=1, sma=1, exact=True), [0.2]),
        (Case("ma.ml", y, 3, 120, d=1, ma=1, exact=True), [0.3]),
        (Case("ar.ml", y, 2, 120, ar=1, const=True, exact=True), [0.1, 0.8]),
        (Case("sma.ls", y, 36, 110, D=1, sma=1), [0.2]),
        (Case("ma.ls", y, 33, 110, d=1, ma=1), [0.3]),
        (Case("ar.ls", y, 33, 110, ar=1, const=True), [0.1, 0.8]),
    ]
    rows = [("quantity", "value"), ("numpy.version", np.__version__),
            ("python.version", sys.version.split()[0])]
    for case, start in cases:
        x = gauss_newton(case, start)
        r = case.residuals(x)
        J = jacobian(case, x)
        n = len(r)
        sigma2 = np.sum(r * r) / (n - case.k)
        se = np.sqrt(np.diag(sigma2 * np.linalg.inv(J.T @ J)))
        rows.append((case.name + ".nobs", n))
        for i in range(case.k):
            rows.append((f"{case.name}.coef{i + 1}", repr(float(x[i]))))
            rows.append((f"{case.name}.se{i + 1}", repr(float(se[i]))))
        if case.exact:
            rows.append((case.name + ".loglik", repr(float(-case.minus_loglik(x)))))
            hse = np.sqrt(np.diag(np.linalg.inv(hessian(case.minus_loglik, x))))
            for i in range(case.k):
                rows.append((f"{case.name}.hessian.se{i + 1}", repr(float(hse[i]))))
        else:
            rows.append((case.name + ".rss", repr(float(np.sum(r * r)))))
    os.makedirs(DIR, exist_ok=True)
    with open(os.path.join(DIR, "reference.csv"), "w", newline="") as f:
        csv.writer(f, lineterminator="\n").writerows(rows)


if __name__ == "__main__":
    main()
