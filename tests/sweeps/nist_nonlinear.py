#!/usr/bin/env python3
"""The NIST StRD nonlinear regression suite through NLLS.

nist_nonlinear.py run MOLVW32 SET START METHOD WORK_DIR
  Fits one set from one of its two certified starts by NLLS, with
  Gauss-Newton steps (METHOD gauss) or Marquardt steps (marquardt), and
  passes when the fit either reaches the certified values or says it did
  not:
  - %CONVERGED 1: every coefficient to LRE >= 6 of its certified value,
    every standard error to LRE >= 4 and the residual sum of squares to
    LRE >= 6 (the last two capped at the digits that double precision can
    reach, see rss_digits);
  - %CONVERGED 0: "NO CONVERGENCE" printed, and the set-start-method
    listed in nist_unsolved.txt beside this script with its reason (a
    listed one that now converges fails too, so the list stays true).
nist_nonlinear.py list
  The 108 fits, SET START METHOD a line (CTest makes a test of each).
nist_nonlinear.py table MOLVW32 WORK_DIR CSV
  Runs all 108 fits and writes what each printed (converged flag,
  iterations, the smallest LRE of coefficients, standard errors and RSS)
  to CSV, for the comparison with other packages in
  tests/estimation/data/nist_nonlinear_peers.csv.

The data are the published files in tests/numerics/data/nist/. Every fit
runs with NLLS's defaults but for the iteration limit (ITE=1000) and
CVCRIT=1.0E-8.
"""
import math
import os
import re
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
NIST = os.path.join(HERE, "..", "numerics", "data", "nist")
UNSOLVED = os.path.join(HERE, "nist_unsolved.txt")

# The models in the language's syntax; each set's response is Y, its
# predictor X (Nelson: X1, X2, and the response's logarithm).
MODELS = {
    "Misra1a": "B1*(1-EXP(-B2*X))",
    "Chwirut2": "EXP(-B1*X)/(B2+B3*X)",
    "Chwirut1": "EXP(-B1*X)/(B2+B3*X)",
    "Lanczos3": "B1*EXP(-B2*X)+B3*EXP(-B4*X)+B5*EXP(-B6*X)",
    "Gauss1": "B1*EXP(-B2*X)+B3*EXP(-((X-B4)^2)/B5^2)+B6*EXP(-((X-B7)^2)/B8^2)",
    "Gauss2": "B1*EXP(-B2*X)+B3*EXP(-((X-B4)^2)/B5^2)+B6*EXP(-((X-B7)^2)/B8^2)",
    "DanWood": "B1*X^B2",
    "Misra1b": "B1*(1-(1+B2*X/2)^(-2))",
    "Kirby2": "(B1+B2*X+B3*X^2)/(1+B4*X+B5*X^2)",
    "Hahn1": "(B1+B2*X+B3*X^2+B4*X^3)/(1+B5*X+B6*X^2+B7*X^3)",
    "Nelson": "B1-B2*X1*EXP(-B3*X2)",
    "MGH17": "B1+B2*EXP(-X*B4)+B3*EXP(-X*B5)",
    "Lanczos1": "B1*EXP(-B2*X)+B3*EXP(-B4*X)+B5*EXP(-B6*X)",
    "Lanczos2": "B1*EXP(-B2*X)+B3*EXP(-B4*X)+B5*EXP(-B6*X)",
    "Gauss3": "B1*EXP(-B2*X)+B3*EXP(-((X-B4)^2)/B5^2)+B6*EXP(-((X-B7)^2)/B8^2)",
    "Misra1c": "B1*(1-(1+2*B2*X)^(-0.5))",
    "Misra1d": "B1*B2*X*((1+B2*X)^(-1))",
    "Roszman1": "B1-B2*X-%ATAN(B3/(X-B4))/%PI",
    "ENSO": ("B1+B2*COS(2*%PI*X/12)+B3*SIN(2*%PI*X/12)+B5*COS(2*%PI*X/B4)+B6*SIN(2*%PI*X/B4)"
             "+B8*COS(2*%PI*X/B7)+B9*SIN(2*%PI*X/B7)"),
    "MGH09": "B1*(X^2+X*B2)/(X^2+X*B3+B4)",
    "Thurber": "(B1+B2*X+B3*X^2+B4*X^3)/(1+B5*X+B6*X^2+B7*X^3)",
    "BoxBOD": "B1*(1-EXP(-B2*X))",
    "Rat42": "B1/(1+EXP(B2-B3*X))",
    "MGH10": "B1*EXP(B2/(X+B3))",
    "Eckerle4": "(B1/B2)*EXP(-0.5*((X-B3)/B2)^2)",
    "Rat43": "B1/((1+EXP(B2-B3*X))^(1/B4))",
    "Bennett5": "B1*(B2+X)^(-1/B3)",
}
METHODS = ("gauss", "marquardt")
LRE_COEFFICIENT, LRE_STDERR, LRE_RSS = 6.0, 4.0, 6.0


def read_set(name):
    """Start values (two per coefficient), certified (estimate, sd) pairs as
    text, the certified RSS as text and the data rows as text."""
    with open(os.path.join(NIST, name + ".dat")) as f:
        lines = f.read().splitlines()
    starts, certified, rss, rows = [], [], None, []
    in_data = False
    for line in lines:
        if in_data:
            if line.strip():
                rows.append(line.split())
            continue
        m = re.match(r"\s*b\d+\s*=\s*(\S+)\s+(\S+)\s+(\S+)\s+(\S+)", line)
        if m:
            starts.append((m.group(1), m.group(2)))
            certified.append((m.group(3), m.group(4)))
        m = re.match(r"Residual Sum of Squares:\s+(\S+)", line)
        if m:
            rss = m.group(1)
        if re.match(r"Data:\s+y\s", line):
            in_data = True
    return starts, certified, rss, rows


def real(text):
    """The language's REAL literal: a decimal point before any exponent."""
    mantissa, _, exponent = text.upper().partition("E")
    if "." not in mantissa:
        mantissa += ".0"
    return mantissa + ("E" + exponent if exponent else "")


def program(name, start, method):
    starts, certified, rss, rows = read_set(name)
    k = len(starts)
    series = "Y X1 X2" if name == "Nelson" else "Y X"
    lines = ["ENV NOECHO", f"ALLOCATE {len(rows)}", "OPEN DATA data.txt",
             f"DATA(FORMAT=FREE,ORG=OBS) 1 {len(rows)} {series}"]
    if name == "Nelson":
        lines.append("SET Y = LOG(Y)")
    lines += [f"NONLIN {' '.join(f'B{i}' for i in range(1, k + 1))}",
              f"FRML F Y = {MODELS[name]}",
              "COMPUTE " + ", ".join(f"B{i} = {real(s[start - 1])}" for i, s in enumerate(starts, 1)),
              f"NLPAR({'MARQUARDT' if method == 'marquardt' else 'NOMARQUARDT'})",
              "NLLS(FRM=F,CVC=1.0E-8,ITE=1000) Y",
              'DISPLAY "@@CONVERGED" %CONVERGED %ITERS']
    # Each figure as its ratio to the certified value, to 16 decimals.
    for i, (estimate, sd) in enumerate(certified, 1):
        lines.append(f'DISPLAY "@@B{i}" *.################ %BETA({i})/{real(estimate)} '
                     f'%STDERRS({i})/{real(sd)}')
    lines.append(f'DISPLAY "@@RSS" *.################ %RSS/{real(rss)}')
    data = "".join(" ".join(r) + "\n" for r in rows)
    return "\n".join(lines) + "\n", data, k


def lre(ratio_text):
    """-log10 |ratio - 1|, capped at 15; 0 for a missing value."""
    try:
        r = float(ratio_text)
    except ValueError:
        return 0.0
    if not math.isfinite(r):
        return 0.0
    error = abs(r - 1)
    return 15.0 if error == 0 else max(0.0, min(15.0, -math.log10(error)))


def fit(molv, name, start, method, work):
    """Runs the fit; returns (converged, iterations, coefficient LREs,
    standard-error LREs, RSS LRE, the output)."""
    text, data, k = program(name, start, method)
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    with open(os.path.join(work, "fit.prg"), "w") as f:
        f.write(text)
    with open(os.path.join(work, "data.txt"), "w") as f:
        f.write(data)
    subprocess.run([os.path.abspath(molv), "/RUN", "fit.prg"], cwd=work, stdin=subprocess.DEVNULL,
                   capture_output=True, timeout=600)
    out = open(os.path.join(work, "fit.OUT"), encoding="latin-1").read()
    fields = {}
    for line in out.splitlines():
        parts = line.split()
        if parts and parts[0].startswith("@@"):
            fields[parts[0][2:]] = parts[1:]
    if "CONVERGED" not in fields:
        return None, 0, [], [], 0.0, out
    converged = fields["CONVERGED"][0] == "1"
    iterations = int(fields["CONVERGED"][1])
    coefficients = [lre(fields.get(f"B{i}", ["NA", "NA"])[0]) for i in range(1, k + 1)]
    stderrs = [lre(fields.get(f"B{i}", ["NA", "NA"])[1]) for i in range(1, k + 1)]
    rss = lre(fields.get("RSS", ["NA"])[0])
    return converged, iterations, coefficients, stderrs, rss, out


def unsolved():
    listed = {}
    for line in open(UNSOLVED, encoding="utf-8"):
        if line.startswith("#") or not line.strip():
            continue
        parts = line.split(None, 3)
        listed[(parts[0], int(parts[1]), parts[2])] = parts[3].strip() if len(parts) > 3 else ""
    return listed


def rss_digits(name):
    """The digits of the certified RSS (and so of the standard errors, which
    scale with its root) that a fit in double precision can reach: rounding
    the fitted values to 1.1e-16 of the response moves the RSS by about
    2.2e-16 ||y|| sqrt(RSS). Only Lanczos1 (RSS 1.4e-25 from data of size 1)
    has fewer than 6."""
    _, _, rss, rows = read_set(name)
    y = [math.log(float(r[0])) if name == "Nelson" else float(r[0]) for r in rows]
    norm = math.sqrt(sum(v * v for v in y))
    return -math.log10(2.2e-16 * norm / math.sqrt(float(rss)))


def run_one(molv, name, start, method, work):
    converged, iterations, coefficients, stderrs, rss, out = fit(molv, name, start, method, work)
    key = (name, start, method)
    if converged is None:
        sys.exit(f"{name} start {start} {method}: the run printed no result\n{out[-3000:]}")
    summary = (f"{name} start {start} {method}: converged {int(converged)} in {iterations} iterations; "
               f"LRE coefficients {min(coefficients):.1f}, standard errors {min(stderrs):.1f}, RSS {rss:.1f}")
    print(summary)
    listed = unsolved()
    if converged:
        digits = rss_digits(name)
        if min(coefficients) < LRE_COEFFICIENT or min(stderrs) < min(LRE_STDERR, digits) or rss < min(LRE_RSS, digits):
            sys.exit(f"claims convergence short of the certified values\n{out[-4000:]}")
        if key in listed:
            sys.exit("listed in nist_unsolved.txt but solved: take it off the list")
        return 0
    if "NO CONVERGENCE" not in out:
        sys.exit(f"%CONVERGED 0 without the no-convergence lines\n{out[-4000:]}")
    if key not in listed:
        sys.exit(f"not solved and not listed in nist_unsolved.txt\n{out[-4000:]}")
    print(f"left unsolved: {listed[key]}")
    return 0


def table(molv, work, csv):
    with open(csv, "w") as f:
        f.write("set,start,method,converged,iterations,lre_coefficients,lre_stderrs,lre_rss\n")
        for name in MODELS:
            for start in (1, 2):
                for method in METHODS:
                    converged, iterations, coefficients, stderrs, rss, _ = fit(
                        molv, name, start, method, os.path.join(work, f"{name}_{start}_{method}"))
                    f.write(f"{name},{start},{method},{int(bool(converged))},{iterations},"
                            f"{min(coefficients or [0]):.1f},{min(stderrs or [0]):.1f},{rss:.1f}\n")
                    f.flush()
    return 0


def main():
    if sys.argv[1] == "run":
        molv, name, start, method, work = sys.argv[2:7]
        return run_one(molv, name, int(start), method, work)
    if sys.argv[1] == "list":
        # The fits, one a line, for CTest: SET START METHOD.
        for name in MODELS:
            for start in (1, 2):
                for method in METHODS:
                    print(name, start, method)
        return 0
    if sys.argv[1] == "table":
        return table(*sys.argv[2:5])
    sys.exit(f"unknown mode {sys.argv[1]}")


if __name__ == "__main__":
    sys.exit(main())
