# Reference values of the golden systems_dsg (python3, numpy 1.24, scipy 1.10):
#   /usr/bin/python3 tests/programs/make_dsg_reference.py
# A transcription of the solver: the model X = 0.5 X{2} + 0.2 X{-2} + e in
# the expanded state (X, X{1}, E X{+1}, E X{+2}), A s_t = B s_t-1 + Pi eta +
# Psi e, solved by scipy's ordqz with the stable roots first.
import numpy as np
from scipy.linalg import ordqz, svd

n = 4
A = np.zeros((n, n)); B = np.zeros((n, n)); Pi = np.zeros((n, 2)); Psi = np.zeros((n, 1))
# Equation: X - 0.2 E X{+2} = 0.5 X{2} + e; X{2} is last period's X{1} (column 1).
A[0, 0] = 1; A[0, 3] = -0.2; B[0, 1] = 0.5; Psi[0, 0] = 1
A[1, 1] = 1; B[1, 0] = 1                      # column 1 holds X{1}
B[2, 2] = 1; A[2, 0] = 1; Pi[2, 0] = 1        # X_t = E_t-1 X_t + eta
B[3, 3] = 1; A[3, 2] = 1; Pi[3, 1] = 1        # E_t X_t+1 = E_t-1 X_t+1 + eta
# B = Q S Z', A = Q T Z' with |alpha/beta| < 1 first.
S, T, alpha, beta, Q, Z = ordqz(B, A, sort=lambda a, b: np.abs(a) < np.abs(b), output="real")
k = int(np.sum(np.abs(alpha) < np.abs(beta)))
Qt = Q.T
Q1, Q2 = Qt[:k], Qt[k:]
U, d, Vt = svd(Q2 @ Pi)
keep = d > 1e-12 * d.max()
U, d, Vt = U[:, keep], d[keep], Vt[keep]
Phi = (Q1 @ Pi) @ Vt.T @ np.diag(1 / d) @ U.T
T11i = np.linalg.inv(T[:k, :k])
G = Z[:, :k] @ T11i @ np.hstack([S[:k, :k], S[:k, k:] - Phi @ S[k:, k:]]) @ Z.T
M = np.block([[T11i, T11i @ (Phi @ T[k:, k:] - T[:k, k:])], [np.zeros((n - k, k)), np.eye(n - k)]])
H = Z @ M @ np.vstack([Q1 - Phi @ Q2, np.zeros((n - k, n))]) @ Psi
np.set_printoptions(precision=17)
print("stable roots", k)
print("G(1,2) G(3,2) G(4,2)", repr(G[0, 1]), repr(G[2, 1]), repr(G[3, 1]))
print("H", repr(H[:, 0]))
