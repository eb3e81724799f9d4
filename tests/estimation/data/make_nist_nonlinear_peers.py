#!/usr/bin/python3
# What two other packages make of the NIST StRD nonlinear suite, for the
# comparison with NLLS (tests/sweeps/nist_nonlinear.py, whose table mode
# writes NLLS's own results to nist_nonlinear_molv.csv beside this file):
#   gretl 2022c (gretlcli), nls with numerical derivatives (Levenberg-
#     Marquardt from MINPACK), its default tolerance;
#   R 4.2.2, nls with its defaults (Gauss-Newton, tol 1e-5, maxiter 50).
# Each fit from each certified start; "converged" is what the package
# reported (no error), the LRE columns the smallest log relative error of
# the coefficients and of the residual sum of squares against the certified
# values (0 for a refused fit). A fit that reports success with a
# coefficient LRE below 4 ends wrongly.
# Run with Debian's Python 3.11:
#   /usr/bin/python3 make_nist_nonlinear_peers.py > nist_nonlinear_peers.csv
import math
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "sweeps"))
import nist_nonlinear as nist  # noqa: E402


def translate(model, power, names):
    """The language's model in another syntax: power operator, functions."""
    text = model.replace("%ATAN", "atan").replace("%PI", "pi")
    for f in ("EXP", "COS", "SIN"):
        text = text.replace(f, f.lower())
    for i in range(9, 0, -1):
        text = text.replace(f"B{i}", f"b{i}")
    text = text.replace("X1", "x1").replace("X2", "x2").replace("X", "x")
    return text.replace("^", power)


def lre(value, certified):
    try:
        v, c = float(value), float(certified)
    except ValueError:
        return 0.0
    if not math.isfinite(v):
        return 0.0
    if v == c:
        return 15.0
    return max(0.0, min(15.0, -math.log10(abs(v - c) / abs(c))))


def data_csv(path, name, rows):
    with open(path, "w") as f:
        if name == "Nelson":
            f.write("y,x1,x2\n")
            for r in rows:
                f.write(f"{math.log(float(r[0])):.17g},{r[1]},{r[2]}\n")
        else:
            f.write("y,x\n")
            for r in rows:
                f.write(f"{r[0]},{r[1]}\n")


def parse(out, k):
    coefficients, rss = [], None
    for line in out.splitlines():
        parts = line.split()
        if parts[:1] == ["COEF"]:
            coefficients.append(parts[1])
        elif parts[:1] == ["RSS"]:
            rss = parts[1]
    ok = len(coefficients) == k and rss is not None
    return ok, coefficients, rss


def gretl(work, name, start, k):
    starts = nist.read_set(name)[0]
    model = translate(nist.MODELS[name], "^", k).replace("pi", "$pi")
    lines = ["set messages off", "set echo off", "open data.csv --quiet"]
    lines += [f"scalar b{i} = {s[start - 1]}" for i, s in enumerate(starts, 1)]
    lines += [f"catch nls y = {model}", "  params " + " ".join(f"b{i}" for i in range(1, k + 1)),
              "end nls --quiet", "if $error", '  printf "FAIL %d\\n", $error', "else",
              "  matrix c = $coeff", "  loop i=1..rows(c) --quiet", '    printf "COEF %.17g\\n", c[i]',
              "  endloop", '  printf "RSS %.17g\\n", $ess', "endif"]
    path = os.path.join(work, "fit.inp")
    with open(path, "w") as f:
        f.write("\n".join(lines) + "\n")
    run = subprocess.run(["gretlcli", "-b", path], cwd=work, capture_output=True, text=True, timeout=300)
    return parse(run.stdout, k)


def rscript(work, name, start, k):
    starts = nist.read_set(name)[0]
    model = translate(nist.MODELS[name], "^", k)
    begin = ", ".join(f"b{i} = {s[start - 1]}" for i, s in enumerate(starts, 1))
    code = f"""d <- read.csv("data.csv")
fit <- try(nls(y ~ {model}, data = d, start = list({begin})), silent = TRUE)
if (inherits(fit, "try-error")) cat("FAIL\\n") else {{
  for (b in coef(fit)) cat(sprintf("COEF %.17g\\n", b))
  cat(sprintf("RSS %.17g\\n", deviance(fit)))
}}
"""
    path = os.path.join(work, "fit.R")
    with open(path, "w") as f:
        f.write(code)
    run = subprocess.run(["Rscript", path], cwd=work, capture_output=True, text=True, timeout=300)
    return parse(run.stdout, k)


def main():
    print("set,start,package,converged,lre_coefficients,lre_rss")
    with tempfile.TemporaryDirectory() as work:
        for name in nist.MODELS:
            _, certified, rss, rows = nist.read_set(name)
            k = len(certified)
            data_csv(os.path.join(work, "data.csv"), name, rows)
            for start in (1, 2):
                for package, runner in (("gretl", gretl), ("R nls", rscript)):
                    ok, coefficients, value = runner(work, name, start, k)
                    worst = min(lre(c, cert[0]) for c, cert in zip(coefficients, certified)) if ok else 0.0
                    print(f"{name},{start},{package},{int(ok)},{worst:.1f},{lre(value, rss) if ok else 0.0:.1f}")
                    sys.stdout.flush()


if __name__ == "__main__":
    main()
