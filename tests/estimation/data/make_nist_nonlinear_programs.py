#!/usr/bin/python3
# Writes one program golden per NIST StRD nonlinear regression set and
# start: tests/programs/nlls_nist_<set>_<start>.prg and its expected output.
# Run with Debian's Python 3.11 (and python3-mpmath, which the linear
# script it shares its writer with imports):
#   /usr/bin/python3 make_nist_nonlinear_programs.py
#
# The data come from tests/numerics/data/nist/ as published. Each program
# fits the set's model by NLLS(FRM=F,CVC=1.0E-10,ITE=1000) Y from the start
# values (start 1 of Thurber, MGH09 and Rat43 under NLPAR(MARQUARDT)) and
# checks %CONVERGED and the log relative errors against the certified
# values: LRE >= 6 for every coefficient, >= 5 for every standard error and
# >= 9 for the residual sum of squares, so that every check prints 1.
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
PROGRAMS = os.path.join(HERE, "..", "..", "programs")
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "..", "sweeps"))
from make_nist_programs import write_golden  # noqa: E402
from nist_nonlinear import MODELS, read_set, real  # noqa: E402

# (set, start, Marquardt steps)
RUNS = [("Misra1a", 1, False), ("Misra1a", 2, False), ("Eckerle4", 1, False), ("Eckerle4", 2, False),
        ("BoxBOD", 1, False), ("BoxBOD", 2, False), ("Thurber", 2, False), ("Thurber", 1, True),
        ("MGH09", 2, False), ("MGH09", 1, True), ("Rat43", 2, False), ("Rat43", 1, True)]
# Every one of them converges: the last steps and the covariance rest on
# central differences. (The whole suite, both starts and both kinds of
# step, is the sweep tests/sweeps/nist_nonlinear.py.)
SHORT_OF_CRITERION = set()
LRE = {"coefficient": "1.0E-6", "stderr": "1.0E-5", "rss": "1.0E-9"}


def column(name, values):
    # An in-line column vector, eight values to a line, the file's digits.
    chunks = [values[i:i + 8] for i in range(0, len(values), 8)]
    lines = ["COMPUTE C = ||" + "|".join(chunks[0])]
    for chunk in chunks[1:]:
        lines[-1] += "|$"
        lines.append("|".join(chunk))
    lines[-1] += "||"
    lines.append(f"SET {name} = C(T)")
    return lines


def check(expression, certified, tolerance):
    magnitude = real(certified.lstrip("-"))
    sign = "+" if certified.startswith("-") else "-"
    return f"ABS({expression}{sign}{magnitude})<={tolerance}*{magnitude}"


def main():
    for name, start, marquardt in RUNS:
        starts, certified, rss, rows = read_set(name)
        k = len(starts)
        stem = os.path.join(PROGRAMS, f"nlls_nist_{name.lower()}_{start}")
        short = (name, start) in SHORT_OF_CRITERION
        converged_text = "short of the criterion by rounding" if short else "converged"
        head = [
            f"* NIST StRD {name}, start {start}{' with Marquardt steps' if marquardt else ''}: {len(rows)} observations,",
            f"* {k} coefficients; {converged_text}, each coefficient, standard error and the",
            "* residual sum of squares to 6, 5 and 9 digits of the certified values.",
            "* Written by tests/estimation/data/make_nist_nonlinear_programs.py.",
            "ENV NOECHO",
        ]
        body = [f"ALLOCATE {len(rows)}", "DECLARE VECTOR C"]
        body += column("Y", [r[0] for r in rows])
        body += column("X", [r[1] for r in rows])
        params = " ".join(f"B{i}" for i in range(1, k + 1))
        body += [f"NONLIN {params}", f"FRML F Y = {MODELS[name]}"]
        body += ["COMPUTE " + ", ".join(f"B{i} = {real(s[start - 1])}" for i, s in enumerate(starts, start=1))]
        if marquardt:
            body.append("NLPAR(MARQUARDT)")
        body += ["NLLS(FRM=F,CVC=1.0E-10,ITE=1000,NOPRINT) Y", 'DISPLAY "CONVERGED" %CONVERGED']
        results = ["CONVERGED " + ("0" if short else "1")]
        for i, (estimate, sd) in enumerate(certified, start=1):
            b = check(f"%BETA({i})", estimate, LRE["coefficient"])
            s = check(f"%STDERRS({i})", sd, LRE["stderr"])
            body.append(f'DISPLAY "B{i}" {b} {s}')
            results.append(f"B{i}       1.00000       1.00000")
        body.append(f'DISPLAY "RSS" {check("%RSS", rss, LRE["rss"])}')
        results.append("RSS       1.00000")
        if marquardt:
            body.append("NLPAR(NOMARQUARDT)")
        write_golden(stem, head, body, results)


if __name__ == "__main__":
    main()
