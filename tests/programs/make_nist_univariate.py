#!/usr/bin/python3
"""Writes the NIST StRD univariate goldens: nist_<set>.prg and nist_<set>.out.

Each program holds the set's values as an in-line matrix, computes
STATISTICS and the lag-1 autocorrelation, and prints one 1.00000 per check
that a value lies within its tolerance of the certified value (log relative
error at least -log10(tolerance)).

The tolerances for NumAcc3 and NumAcc4 are the data's own limits: values such
as 1000000.1 are not exact doubles, so the standard deviation of the stored
doubles already differs from the certified 0.1. The script prints, for each
set, the log relative error of the exact statistics of the stored doubles
against the certified values (the best any program can reach).

Run with Debian's Python 3 (standard library only):
    /usr/bin/python3 tests/programs/make_nist_univariate.py
"""
from decimal import Decimal, getcontext
from fractions import Fraction
import math
import os

HERE = os.path.dirname(os.path.abspath(__file__))
DATA = os.path.join(HERE, "..", "numerics", "data", "nist")

# Set: (tolerance of the mean, of the standard deviation, of r(1)).
SETS = {
    "Lew": (1e-13, 1e-12, 1e-12),
    "Lottery": (1e-13, 1e-12, 1e-12),
    "Mavro": (1e-13, 1e-12, 1e-12),
    "Michelso": (1e-13, 1e-12, 1e-12),
    "NumAcc1": (1e-13, 1e-12, 1e-12),
    "NumAcc2": (1e-13, 1e-12, 1e-12),
    "NumAcc3": (1e-13, 1e-9, 1e-10),
    "NumAcc4": (1e-13, 1e-8, 10 ** -8.5),
}


def read_set(name):
    lines = open(os.path.join(DATA, name + ".dat")).read().splitlines()
    certified = {}
    # NumAcc3 and NumAcc4 leave out the symbols ybar and s.
    for line in lines:
        if line.startswith("Sample Mean"):
            certified["mean"] = line.split(":")[-1].strip()
        elif line.startswith("Sample Standard Deviation"):
            certified["sd"] = line.split(":")[-1].strip()
        elif line.startswith("Sample Autocorrelation Coefficient"):
            certified["r1"] = line.split(":")[-1].strip()
    start = next(i for i, l in enumerate(lines) if l.split() == ["Data:", "Y"])
    values = [l.strip() for l in lines[start + 2:] if l.strip()]
    return certified, values


def exact_statistics(values):
    """Mean, standard deviation and r(1) of the values as stored in doubles."""
    x = [Fraction(float(v)) for v in values]
    n = len(x)
    mean = sum(x) / n
    d = [v - mean for v in x]
    ss = sum(v * v for v in d)
    getcontext().prec = 60
    sd = (Decimal(ss.numerator) / Decimal(ss.denominator) / (n - 1)).sqrt()
    r1 = sum(d[i] * d[i + 1] for i in range(n - 1)) / ss
    return mean, sd, r1


def lre(value, certified):
    c = Decimal(certified)
    v = Decimal(value.numerator) / Decimal(value.denominator) if isinstance(value, Fraction) else Decimal(value)
    if v == c:
        return 99.0
    return -math.log10(abs(float((v - c) / c)))


def literal(tolerance):
    return repr(tolerance).upper()


def write(name, certified, values, tolerances):
    n = len(values)
    stem = os.path.join(HERE, "nist_" + name.lower())
    rows = [",".join(values[i:i + 8]) for i in range(0, n, 8)]
    t_mean, t_sd, t_r1 = (literal(t) for t in tolerances)
    with open(stem + ".prg", "w") as f:
        f.write("ENV NOECHO\n")
        f.write("* NIST StRD %s: written by make_nist_univariate.py\n" % name)
        f.write("DECLARE VECTOR V(%d)\n" % n)
        f.write("COMPUTE V = ||" + ",$\n".join(rows) + "||\n")
        f.write("ALLOCATE %d\n" % n)
        f.write("SET X 1 %d = V(T)\n" % n)
        f.write("STATISTICS(NOPRINT) X\n")
        f.write("CORRELATE(NOPRINT,METHOD=YULE,NUMBER=1,RESULTS=R) X\n")
        f.write("DISPLAY ABS(%%MEAN-(%s))<=%s*ABS(%s)\n" % (certified["mean"], t_mean, certified["mean"]))
        f.write("DISPLAY ABS(SQRT(%%VARIANCE)-(%s))<=%s*ABS(%s)\n" % (certified["sd"], t_sd, certified["sd"]))
        f.write("DISPLAY ABS(R(2)-(%s))<=%s*ABS(%s)\n" % (certified["r1"], t_r1, certified["r1"]))
    with open(stem + ".out", "w") as f:
        f.write("ENV NOECHO\n" + "      1.00000\n" * 3)


def main():
    for name, tolerances in SETS.items():
        certified, values = read_set(name)
        mean, sd, r1 = exact_statistics(values)
        print("%-9s n=%4d  best LRE: mean %5.1f  sd %5.1f  r(1) %5.1f" %
              (name, len(values), lre(mean, certified["mean"]), lre(sd, certified["sd"]), lre(r1, certified["r1"])))
        write(name, certified, values, tolerances)


if __name__ == "__main__":
    main()
