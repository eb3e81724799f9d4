#!/usr/bin/python3
"""Reference values of the goldens spectral_sunspot, spectral_transfer and
eigen_qz (numpy 1.24.2, scipy 1.10.1):
    cd tests/programs && /usr/bin/python3 make_spectral_reference.py
Reads spectral_sunspot.files/sunspot.csv (written by make_spectral_reference.R),
writes spectral_sunspot.files/sunspot_fft.csv (numpy.fft.fft of the series less
its mean: FFTRE, FFTIM) and prints the values the goldens show."""
import numpy as np
import scipy.linalg as sl

np.set_printoptions(precision=15)

x = np.loadtxt("spectral_sunspot.files/sunspot.csv", skiprows=1)
n = len(x)
X = np.fft.fft(x - x.mean())
with open("spectral_sunspot.files/sunspot_fft.csv", "w") as f:
    f.write("FFTRE,FFTIM\n")
    for z in X:
        f.write("%.17g,%.17g\n" % (z.real, z.imag))
print("fft entries 2, 27:", repr(X[1]), repr(X[26]))

# Split-cosine taper of 10% at each end.
k = min(int(n * 0.1 + 0.00001), n // 2)
ramp = (1 - np.cos((np.arange(k) + 1) * np.pi / k)) / 2
w = np.ones(n)
w[:k] = ramp
w[n - k:] = ramp[::-1]
r = k / n
print("taper: %d each end, entry 5 %r, scale %r, kappa %r" %
      (k, (w * (x - x.mean()))[4], (w ** 2).sum(), (1 - 1.453125 * r) / (1 - 1.25 * r) ** 2))

# Transfer functions at z = exp(-2 pi i k/16).
z = np.exp(-2j * np.pi * np.arange(16) / 16)
arma = (1 - 0.6 * z + 0.2 * z ** 2) / (1 + 0.4 * z)
print("ARMA(2,1) entries 1, 2, 5, 9:", arma[[0, 1, 4, 8]])
lags = 0.5 / z + 0.3 - 0.2 * z ** 2
print("distributed lag entry 5:", lags[4])

# Eigen decompositions and the generalised Schur form.
S = np.array([[4, 1, 0.5], [1, 3, 0.25], [0.5, 0.25, 2]])
lam, V = np.linalg.eigh(S)
lam, V = lam[::-1], V[:, ::-1]
print("eigh:", repr(lam), "explained row 1:", repr(V[0] ** 2 * lam / S[0, 0]))
B = np.array([[2, 0.5, 0], [0.5, 1, 0], [0, 0, 1]])
print("eigh(S, B):", repr(sl.eigh(S, B, eigvals_only=True)[::-1]))
M = np.array([[0.5, -0.8, 0.1], [0.7, 0.4, 0.2], [0.1, 0.0, 0.9]])
print("eigvals(M):", repr(np.linalg.eigvals(M)))
A = np.array([[0.9, 0.2, 0], [0.1, 1.5, 0.3], [0, 0.4, 0.6]])
Bq = np.array([[1, 0.5, 0], [0, 1, 0.2], [0, 0, 0]])
print("eigvals(A, B):", repr(sl.eigvals(A, Bq)))
AA, BB, alpha, beta, Q, Z = sl.ordqz(A, Bq, sort="iuc")
print("ordqz iuc: first alpha/beta", repr(alpha[0] / beta[0]), "selected", int(np.sum(np.abs(alpha) < np.abs(beta))))
