# QR reference for tests/instructions/functions/matrix_test.cpp: numpy.linalg.qr
# (LAPACK dgeqrf/dorgqr, the signs of DGEQR2/DORG2R) of the 5 x 5 matrix a5 of
# matrix_reference.txt. Run from this folder with Debian's Python:
#   /usr/bin/python3 make_qr_reference.py   (written with numpy 1.24.2)
# Output: qr_reference.txt, blocks "name rows cols" then the column-major values.
import numpy as np


def blocks(path):
    out = {}
    with open(path) as f:
        lines = [l for l in f.read().split("\n") if l and not l.startswith("#")]
    k = 0
    while k < len(lines):
        name, r, c = lines[k].split()
        r, c = int(r), int(c)
        vals = [float(x) for x in lines[k + 1:k + 1 + r * c]]
        out[name] = np.array(vals).reshape((c, r)).T
        k += 1 + r * c
    return out


a5 = blocks("matrix_reference.txt")["a5"]
q, r = np.linalg.qr(a5)
with open("qr_reference.txt", "w") as f:
    f.write("# made by make_qr_reference.py with numpy %s\n" % np.__version__)
    for name, m in (("a5_q", q), ("a5_r", r)):
        f.write("%s %d %d\n" % (name, m.shape[0], m.shape[1]))
        for v in m.T.reshape(-1):
            f.write("%.17g\n" % v)
