#!/usr/bin/env python3
"""Runs one example program as a user would and compares its key figures.

check_examples.py MOLVW32 EXAMPLES_DIR WORK_DIR NAME

NAME.prg and the data/ folder are copied into a fresh WORK_DIR, the program
runs there through `molvw32 /RUN NAME.prg`, and every line of NAME.OUT of
the form "KEY label value" is compared with the row (NAME, label) of
reference.csv (written by make_reference.R): |value - reference| may be at
most rtol * |reference| + atol. The run must exit 0, every reference row of
NAME must be printed and no other key, and the output must hold no message
("## " lines) and no report of an estimation that did not converge: figures
that agree with R after such a report agree by luck.

One message is expected: the data files are written with R's write.csv
defaults, whose first column holds row names under an empty header, and
reading one says that the column is skipped.
"""
import csv
import math
import os
import shutil
import subprocess
import sys

# Texts of a fit that stopped short of its criterion (the standard output's
# convergence lines, printed as they stand here).
NOT_CONVERGED = ("NO CONVERGENCE", "POSSIBLY HAS STALLED", "SUBITERATIONS LIMIT EXCEEDED")
# The one message every example prints: the row-name column of R's CSV files.
EXPECTED_MESSAGES = {"## The first column has no name: its row labels are skipped"}


def main():
    molv, examples, work, name = sys.argv[1:5]
    molv = os.path.abspath(molv)
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    shutil.copy(os.path.join(examples, name + ".prg"), work)
    shutil.copytree(os.path.join(examples, "data"), os.path.join(work, "data"))
    run = subprocess.run([molv, "/RUN", name + ".prg"], cwd=work, stdin=subprocess.DEVNULL,
                         capture_output=True, text=True, timeout=300)
    out_path = os.path.join(work, name + ".OUT")
    output = open(out_path, encoding="utf-8", errors="replace").read() if os.path.exists(out_path) else ""
    if run.returncode != 0:
        tail = "\n".join(output.splitlines()[-30:])
        sys.exit(f"{name}: exit status {run.returncode}\n{tail}\n{run.stderr}")

    failures = []
    for number, line in enumerate(output.splitlines(), 1):
        if line.startswith("*"):
            continue  # the program's comments, echoed
        if line.startswith("## ") and line.rstrip() not in EXPECTED_MESSAGES:
            failures.append(f"line {number}: a message: {line}")
        elif any(text in line for text in NOT_CONVERGED):
            failures.append(f"line {number}: not converged: {line}")
    if failures:
        sys.exit(f"{name}: " + "\n  ".join(["the output reports a fault:"] + failures))

    reference = {}
    with open(os.path.join(examples, "reference.csv"), newline="") as f:
        for row in csv.DictReader(f):
            if row["example"] == name:
                reference[row["key"]] = (float(row["value"]), float(row["rtol"]), float(row["atol"]))

    got = {}
    for line in output.splitlines():
        fields = line.split()
        if len(fields) == 3 and fields[0] == "KEY":
            got[fields[1]] = float("nan") if fields[2] == "NA" else float(fields[2])

    failures = []
    for key, (want, rtol, atol) in reference.items():
        if key not in got:
            failures.append(f"{key}: not printed")
            continue
        value = got[key]
        if math.isnan(value) or abs(value - want) > rtol * abs(want) + atol:
            failures.append(f"{key}: got {value!r}, reference {want!r} (rtol {rtol:g}, atol {atol:g})")
    failures += [f"{key}: printed but not in reference.csv" for key in got if key not in reference]
    if failures:
        sys.exit(f"{name}: " + "\n  ".join(["key figures differ from the reference:"] + failures))
    print(f"{name}: {len(reference)} key figures agree with the reference")


if __name__ == "__main__":
    main()
