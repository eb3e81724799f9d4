#!/usr/bin/python3
# Writes one program golden per NIST StRD linear regression set:
#   tests/programs/linreg_nist_<set>.prg and its expected output .out.
# Run with Debian's Python 3.11 (and python3-mpmath, which the least-squares
# fixture script it takes the sets from imports):
#   /usr/bin/python3 make_nist_programs.py
#
# The data come from tests/numerics/data/nist/; the sets, their reader and
# their regressors from tests/numerics/data/make_nist_linear.py. The regressor columns are
# formed in double precision (x^k by the C library's pow, as math.pow calls
# it) and written with repr, which reads back to the same doubles. After
# LINREG(NOPRINT) each coefficient and standard error must lie within a
# relative 1e-10 of the certified value (Filip: 10^-7.5; a certified
# standard error of 0 within 1e-10 absolute), so every check prints 1.
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
NIST = os.path.join(HERE, "..", "..", "numerics", "data", "nist")
PROGRAMS = os.path.join(HERE, "..", "..", "programs")
sys.path.insert(0, os.path.dirname(NIST))
import make_nist_linear  # noqa: E402  (SETS: the constant and the regressor columns of each set)

TOLERANCE = {"Filip": "3.1622776601683795E-8"}  # 10^-7.5


def read_set(name):
    # The sets and their reader are those of the least-squares fixture.
    here = os.getcwd()
    os.chdir(os.path.dirname(NIST))
    try:
        return make_nist_linear.read_set(name)
    finally:
        os.chdir(here)


def column(name, values):
    # An in-line column vector, eight values to a line.
    chunks = [values[i:i + 8] for i in range(0, len(values), 8)]
    text = "|".join(repr(v) for v in chunks[0])
    lines = [f"COMPUTE C = ||{text}"]
    for chunk in chunks[1:]:
        lines[-1] += "|$"
        lines.append("|".join(repr(v) for v in chunk))
    lines[-1] += "||"
    lines.append(f"SET {name} = C(T)")
    return lines


def check(label, expression, certified, tolerance):
    value = float(certified)
    if value == 0.0:
        return f"ABS({expression})<={tolerance}"
    magnitude = certified.lstrip("-")
    sign = "+" if certified.startswith("-") else "-"
    return f"ABS({expression}{sign}{magnitude})<={tolerance}*{magnitude}"


def write_golden(stem, head, body, results):
    # The program and its expected output: the comment head, then what the
    # checks print.
    with open(stem + ".prg", "w") as f:
        f.write("\n".join(head + body) + "\n")
    with open(stem + ".out", "w") as f:
        f.write("\n".join(head + results) + "\n")


def main():
    for name, (constant, build) in make_nist_linear.SETS.items():
        params, rows = read_set(name)
        columns = [list(build(r)) for r in rows]
        k = len(columns[0])
        tolerance = TOLERANCE.get(name, "1.0E-10")
        head = [
            f"* NIST StRD {name}: {len(rows)} observations, {len(params)} coefficients; each coefficient",
            f"* and standard error within {tolerance} (relative) of the certified value.",
            "* Written by tests/estimation/data/make_nist_programs.py.",
            "ENV NOECHO",
        ]
        body = [f"ALLOCATE {len(rows)}", "DECLARE VECTOR C"]
        body += column("Y", [r[0] for r in rows])
        for j in range(k):
            body += column(f"X{j + 1}", [c[j] for c in columns])
        regressors = (["CONSTANT"] if constant else []) + [f"X{j + 1}" for j in range(k)]
        body += ["LINREG(NOPRINT) Y", "# " + " ".join(regressors)]
        results = []
        for i, (estimate, sd) in enumerate(params, start=1):
            b = check(f"B{i}", f"%BETA({i})", estimate, tolerance)
            s = check(f"S{i}", f"%STDERRS({i})", sd, "1.0E-10" if float(sd) == 0.0 else tolerance)
            body.append(f'DISPLAY "B{i}" {b} {s}')
            results.append(f"B{i}       1.00000       1.00000")
        write_golden(os.path.join(PROGRAMS, f"linreg_nist_{name.lower()}"), head, body, results)


if __name__ == "__main__":
    main()
