#!/usr/bin/python3
"""Writes g_edit_reference.csv: the text of a value in a G field of width w
with d significant digits, as C's "%#w.dg" gives it (the point and trailing
zeros kept). The peer is musl's printf (Debian musl-tools), compiled and run
here; Python's own "%#*.*g" must agree with it on every row, so a mistake in
either stops the script. glibc is no peer here: its "%#10.3g" of 999.5 is
"    1.e+03", the digits lost where the rounding carries into a new decade.

Cases: the carry into every decade from 1e-6 to 1e+9 at several precisions
(the value just under the halfway point, the halfway point as a double holds
it, and just over), the switch between the fixed and exponent forms at
exponents -5/-4 and P-1/P, zero, negatives, d = 0, and the two cases of the
issue (999.5 in G10.3, 999999.5 in G14.6).

Run from this folder: python3 make_g_edit_reference.py
"""
import csv
import math
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))


def cases():
    out = [(10, 3, 999.5), (14, 6, 999999.5), (10, 3, 0.0), (10, 0, 7.5), (10, 0, 95.0), (12, 4, -9999.5),
           (12, 4, 1.0 / 3), (12, 4, -2.0 / 3), (10, 3, 1e-4), (10, 3, 9.9995e-5), (10, 3, 1e-5), (10, 3, 123.0),
           (10, 3, 1234.0), (25, 16, 0.1), (25, 16, 1e300), (10, 1, 0.95), (10, 1, 9.5)]
    for p in (1, 2, 3, 4, 6, 8):
        w = p + 8
        for e in range(-6, 10):
            # The halfway point between 10^e - 10^(e-p) and 10^e, below which
            # the p digits stay p nines and from which they carry.
            half = (10.0 ** p - 0.5) * 10.0 ** (e - p)
            for v in (math.nextafter(half, 0.0), half, math.nextafter(half, math.inf)):
                out.append((w, p, v))
                if e % 3 == 0:
                    out.append((w, p, -v))
    return out


def musl_texts(rows):
    """Each row's text from musl's printf, and musl's version."""
    source = r"""
#include <stdio.h>
#include <stdlib.h>
int main(void) {
  int w, d; char v[64];
  while (scanf("%d %d %63s", &w, &d, v) == 3) printf("[%#*.*g]\n", w, d, strtod(v, 0));
  return 0;
}
"""
    with tempfile.TemporaryDirectory() as tmp:
        c = os.path.join(tmp, "g.c")
        exe = os.path.join(tmp, "g")
        with open(c, "w") as f:
            f.write(source)
        subprocess.run(["musl-gcc", "-static", "-O1", "-o", exe, c], check=True)
        given = "".join("%d %d %s\n" % (w, d, v.hex()) for w, d, v in rows)
        run = subprocess.run([exe], input=given, capture_output=True, text=True, check=True)
        # The loader prints its version on standard error when run by its own name.
        loader = subprocess.run(["/lib/ld-musl-x86_64.so.1"], capture_output=True, text=True)
    version = next((l for l in loader.stderr.splitlines() if l.startswith("Version")), "Version unknown")
    return [l[1:-1] for l in run.stdout.splitlines()], version


def main():
    rows = cases()
    texts, version = musl_texts(rows)
    if len(texts) != len(rows):
        sys.exit("musl printed %d lines for %d cases" % (len(texts), len(rows)))
    for (w, d, v), t in zip(rows, texts):
        if "%#*.*g" % (w, d, v) != t:
            sys.exit("musl and Python differ at %d %d %r: %r %r" % (w, d, v, t, "%#*.*g" % (w, d, v)))
    path = os.path.join(HERE, "g_edit_reference.csv")
    with open(path, "w", newline="") as f:
        f.write("# C's %%#w.dg: musl %s (musl-tools), agreeing with Python %s\n"
                % (version.split()[-1], sys.version.split()[0]))
        out = csv.writer(f, lineterminator="\n")
        out.writerow(["width", "digits", "value", "text"])
        for (w, d, v), t in zip(rows, texts):
            out.writerow([w, d, repr(v), t])
    print("wrote %d rows to %s" % (len(rows), path))


if __name__ == "__main__":
    main()
