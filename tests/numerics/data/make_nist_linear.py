#!/usr/bin/python3
# Fixture for the least-squares tests on the NIST StRD linear sets in nist/.
# Made with Debian's Python 3.11 and python3-mpmath 1.2.1:
#   /usr/bin/python3 make_nist_linear.py > nist_linear.txt
#
# For each set the regressor columns are formed in double precision (x^k by
# the C library's pow, as math.pow calls it) and written with repr, which
# reads back to the same doubles. Then, per set:
#   SET name rows columns intercept     (columns: stored ones; intercept 1 adds a constant first)
#   rows lines: y x_1 .. x_columns
#   CERT estimate sd                    (certified, one line per coefficient)
#   EXACT b                             (least squares of the stored doubles, in 80 digits)
import math
import re
import sys

import mpmath

mpmath.mp.dps = 80

# name: (intercept, builder of the regressors from a data row)
SETS = {
    "Norris": (True, lambda r: [r[1]]),
    "Pontius": (True, lambda r: [math.pow(r[1], k) for k in range(1, 3)]),
    "NoInt1": (False, lambda r: [r[1]]),
    "NoInt2": (False, lambda r: [r[1]]),
    "Filip": (True, lambda r: [math.pow(r[1], k) for k in range(1, 11)]),
    "Longley": (True, lambda r: r[1:7]),
    "Wampler1": (True, lambda r: [math.pow(r[1], k) for k in range(1, 6)]),
    "Wampler2": (True, lambda r: [math.pow(r[1], k) for k in range(1, 6)]),
    "Wampler3": (True, lambda r: [math.pow(r[1], k) for k in range(1, 6)]),
    "Wampler4": (True, lambda r: [math.pow(r[1], k) for k in range(1, 6)]),
    "Wampler5": (True, lambda r: [math.pow(r[1], k) for k in range(1, 6)]),
}


def read_set(name):
    with open(f"nist/{name}.dat") as f:
        lines = f.read().splitlines()
    head = "\n".join(lines[:15])
    cert = re.search(r"Certified Values\s*\(lines\s+(\d+)\s+to\s+(\d+)\)", head)
    data = re.search(r"Data\s*\(lines\s+(\d+)\s+to\s+(\d+)\)", head)
    c0, c1 = int(cert.group(1)), int(cert.group(2))
    d0, d1 = int(data.group(1)), int(data.group(2))
    params = []
    for line in lines[c0 - 1:c1]:
        m = re.match(r"\s*B\d+\s+(\S+)\s+(\S+)", line)
        if m:
            params.append((m.group(1), m.group(2)))
    rows = [[float(v) for v in line.split()] for line in lines[d0 - 1:d1] if line.strip()]
    return params, rows


def main():
    out = sys.stdout
    for name, (intercept, build) in SETS.items():
        params, rows = read_set(name)
        X = [([1.0] if intercept else []) + list(build(r)) for r in rows]
        y = [r[0] for r in rows]
        p = len(X[0])
        assert p == len(params), name
        stored = p - (1 if intercept else 0)
        out.write(f"SET {name} {len(rows)} {stored} {1 if intercept else 0}\n")
        for xi, yi in zip(X, y):
            cols = xi[1:] if intercept else xi
            out.write(" ".join(repr(v) for v in [yi] + cols) + "\n")
        for est, sd in params:
            out.write(f"CERT {est} {sd}\n")
        A = mpmath.matrix(p, p)
        c = mpmath.matrix(p, 1)
        for xi, yi in zip(X, y):
            for i in range(p):
                c[i] += mpmath.mpf(xi[i]) * mpmath.mpf(yi)
                for j in range(p):
                    A[i, j] += mpmath.mpf(xi[i]) * mpmath.mpf(xi[j])
        b = mpmath.lu_solve(A, c)
        for i in range(p):
            out.write("EXACT " + mpmath.nstr(b[i], 25, min_fixed=1, max_fixed=0) + "\n")


if __name__ == "__main__":
    main()
