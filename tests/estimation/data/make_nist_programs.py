#!/usr/bin/python3
# Writes one program golden per NIST StRD linear regression set:
#   tests/programs/linreg_nist_<set>.prg and its expected output .out.
# Run from this folder with Debian's Python 3.11:
#   /usr/bin/python3 make_nist_programs.py
#
# The data come from tests/numerics/data/nist/. The regressor columns are
# formed in double precision (x^k by the C library's pow, as math.pow calls
# it) and written with repr, which reads back to the same doubles. After
# LINREG(NOPRINT) each coefficient and standard error must lie within a
# relative 1e-10 of the certified value (Filip: 10^-7.5; a certified
# standard error of 0 within 1e-10 absolute), so every check prints 1.
import math
import os
import re

HERE = os.path.dirname(os.path.abspath(__file__))
NIST = os.path.join(HERE, "..", "..", "numerics", "data", "nist")
PROGRAMS = os.path.join(HERE, "..", "..", "programs")

# name: (constant, builder of the regressors from a data row)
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
TOLERANCE = {"Filip": "3.1622776601683795E-8"}  # 10^-7.5


def read_set(name):
    with open(os.path.join(NIST, f"{name}.dat")) as f:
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


def main():
    for name, (constant, build) in SETS.items():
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
        stem = os.path.join(PROGRAMS, f"linreg_nist_{name.lower()}")
        with open(stem + ".prg", "w") as f:
            f.write("\n".join(head + body) + "\n")
        with open(stem + ".out", "w") as f:
            f.write("\n".join(head + results) + "\n")


if __name__ == "__main__":
    main()
