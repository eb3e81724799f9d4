#!/usr/bin/python3
"""Times the interpreter workloads of bench/programs as whole processes.

Each workload is a molv program (NAME.prg) with a Lua 5.4 (NAME.lua) and a
Python/numpy (NAME.py) program doing the same work; all three are run in the
same session, each RUNS times, and the best and median wall times, the peak
resident memory and the ratios to the references are printed as a Markdown
table.  The compile workload is written here: N COMPUTE lines inside a DO
loop that runs once; compile_typed is the same program with 20,000 lines
typed on standard input (each reads its program there), where a statement
that fails is rolled back: its time must grow in proportion to the lines.
The names workload is written here too: N "SET Cn = 1" lines, each making a
new series (a wide file's columns become as many names); the references
assign as many global variables.

A workload's size is the number in its "COMPUTE [INTEGER] N = ..." line (the
references take it as their first argument); --scale multiplies it.

Needs Debian's lua5.4 and python3-numpy; uses only the standard library.
"""
import argparse
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
PROGRAMS = os.path.join(HERE, "programs")
WORKLOADS = ["scalar_loop", "series", "calls_function", "calls_procedure", "display", "empty", "compile",
             "compile_typed", "names", "strings", "matrix"]
SIZE_LINE = re.compile(r"^(COMPUTE \[INTEGER\] N = )(\d+)$", re.M)
COMPILE_LINES = 100000
TYPED_LINES = 20000
NAMES_LINES = 60000


def compile_sources(n):
    """The compile workload in the three languages: n statements run once."""
    prg = ["* N COMPUTE lines in a DO loop that runs once.", "COMPUTE S = 0.0", "DO I=1,1"]
    prg += [" COMPUTE S = S + %d*0.5" % k for k in range(1, n + 1)]
    prg += ["END DO", "DISPLAY S", ""]
    # A while loop: the body of a Lua for loop is limited to 2^17 instructions.
    lua = ["local s = 0.0", "local i = 1", "while i <= 1 do"]
    lua += ["  s = s + %d*0.5" % k for k in range(1, n + 1)]
    lua += ["  i = i + 1", "end", 'print(string.format("%13.5g", s))', ""]
    py = ["def main():", "    s = 0.0", "    for i in range(1, 2):"]
    py += ["        s = s + %d*0.5" % k for k in range(1, n + 1)]
    py += ['    print("%13.5g" % s)', "main()", ""]
    return {"prg": "\n".join(prg), "lua": "\n".join(lua), "py": "\n".join(py)}


def names_sources(n):
    """The names workload in the three languages: n new names, one a line."""
    prg = ["* N SET lines, each making a new series.", "ALLOCATE 10"]
    prg += ["SET C%d = 1" % k for k in range(1, n + 1)]
    prg += ["DISPLAY C%d(10)" % n, ""]
    lua = ["C%d = 1" % k for k in range(1, n + 1)] + ["print(C%d)" % n, ""]
    py = ["C%d = 1" % k for k in range(1, n + 1)] + ["print(C%d)" % n, ""]
    return {"prg": "\n".join(prg), "lua": "\n".join(lua), "py": "\n".join(py)}


def prepare(workload, scale, work):
    """Writes the workload's programs into work; returns {kind: (argv, size)}."""
    out = {}
    if workload in ("compile", "compile_typed"):
        n = max(1, int((COMPILE_LINES if workload == "compile" else TYPED_LINES) * scale))
        for ext, text in compile_sources(n).items():
            with open(os.path.join(work, workload + "." + ext), "w") as f:
                f.write(text)
        sizes = {"prg": None, "lua": None, "py": None}
    elif workload == "names":
        for ext, text in names_sources(max(1, int(NAMES_LINES * scale))).items():
            with open(os.path.join(work, workload + "." + ext), "w") as f:
                f.write(text)
        sizes = {"prg": None, "lua": None, "py": None}
    else:
        sizes = {}
        with open(os.path.join(PROGRAMS, workload + ".prg")) as f:
            prg = f.read()
        m = SIZE_LINE.search(prg)
        n = max(1, int(int(m.group(2)) * scale)) if m else None
        if m:
            prg = SIZE_LINE.sub(lambda g: g.group(1) + str(n), prg)
        with open(os.path.join(work, workload + ".prg"), "w") as f:
            f.write(prg)
        for ext in ("lua", "py"):
            src = os.path.join(PROGRAMS, workload + "." + ext)
            if os.path.exists(src):
                shutil.copy(src, os.path.join(work, workload + "." + ext))
                sizes[ext] = n
        sizes["prg"] = n
    return sizes


GNU_TIME = "/usr/bin/time" if os.path.exists("/usr/bin/time") else None


def run_once(argv, cwd, stdin=None):
    """Wall seconds and peak resident MB of one run; with stdin (a file of cwd)
    the program reads it on standard input and its standard output goes to
    .stdout.  The peak comes from GNU time: a child's own rusage would also
    count the forked Python before exec."""
    rss_file = os.path.join(cwd, ".peak")
    full = [GNU_TIME, "-f", "%M", "-o", rss_file] + argv if GNU_TIME else argv
    start = time.perf_counter()
    if stdin:
        with open(os.path.join(cwd, stdin)) as fin, open(os.path.join(cwd, ".stdout"), "w") as fout:
            proc = subprocess.run(full, cwd=cwd, stdin=fin, stdout=fout, stderr=subprocess.PIPE)
    else:
        proc = subprocess.run(full, cwd=cwd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    elapsed = time.perf_counter() - start
    if proc.returncode != 0:
        raise RuntimeError("%s exited with %d: %s" % (" ".join(argv), proc.returncode,
                                                      proc.stderr.decode(errors="replace").strip()))
    peak = float("nan")
    if GNU_TIME:
        with open(rss_file) as f:
            peak = int(f.read().split()[-1]) / 1024.0
    return elapsed, peak


def measure(commands, cwd, runs):
    """Runs each command RUNS times, taking turns so that a change in the
    machine's load falls on all of them alike; returns {key: (best, median,
    peak MB)}."""
    times = {key: [] for key in commands}
    peaks = {key: 0.0 for key in commands}
    for _ in range(runs):
        for key, (argv, check, *stdin) in commands.items():
            t, rss = run_once(argv, cwd, *stdin)
            if check:
                check()
            times[key].append(t)
            peaks[key] = max(peaks[key], rss)
    return {key: (min(times[key]), statistics.median(times[key]), peaks[key]) for key in commands}


def molv_check(work, workload, output=None):
    def check():
        with open(os.path.join(work, output or workload + ".OUT"), errors="replace") as f:
            for line in f:
                if line.startswith("## "):
                    raise RuntimeError("%s.prg reported: %s" % (workload, line.strip()))
    return check


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--molv", action="append", metavar="[LABEL=]PATH",
                    help="a molvw32 to time (repeatable, e.g. before=/tmp/old/molvw32); default build/bin/molvw32")
    ap.add_argument("--runs", type=int, default=5)
    ap.add_argument("--scale", type=float, default=1.0)
    ap.add_argument("--only", default="", help="comma-separated workloads")
    ap.add_argument("--lua", default=shutil.which("lua5.4") or "lua5.4")
    ap.add_argument("--python", default="/usr/bin/python3")
    args = ap.parse_args()
    molvs = []
    for spec in args.molv or [os.path.join(HERE, "..", "build", "bin", "molvw32")]:
        label, _, path = spec.rpartition("=")
        molvs.append((label or "molv", os.path.abspath(path)))
    chosen = [w for w in WORKLOADS if not args.only or w in args.only.split(",")]
    work = tempfile.mkdtemp(prefix="molv_programs_")
    rows = []
    try:
        for w in chosen:
            sizes = prepare(w, args.scale, work)
            commands = {}
            typed = w == "compile_typed"
            for label, path in molvs:
                if typed:
                    commands[label] = ([path], molv_check(work, w, ".stdout"), w + ".prg")
                else:
                    commands[label] = ([path, "/RUN", w + ".prg"], molv_check(work, w))
            for ext, exe in (("lua", args.lua), ("py", args.python)):
                if ext in sizes and typed:
                    commands[ext] = ([exe, "-"], None, w + "." + ext)
                elif ext in sizes:
                    commands[ext] = ([exe, w + "." + ext] + ([str(sizes[ext])] if sizes[ext] else []), None)
            row = measure(commands, work, args.runs)
            row["name"] = w
            rows.append(row)
            print("done: %s" % w, file=sys.stderr)
    finally:
        shutil.rmtree(work, ignore_errors=True)

    def cell(r, key):
        return "%.3f / %.3f" % r[key][:2] if key in r else "-"

    def ratio(r, key, ref):
        return "%.2f" % (r[key][0] / r[ref][0]) if ref in r and r[ref][0] > 0 else "-"

    labels = [label for label, _ in molvs]
    refs = [("lua", "Lua 5.4"), ("py", "Python")]
    print("Seconds, best / median of %d runs (scale %g); ratios are of the best times; peak resident MB." %
          (args.runs, args.scale))
    print()
    head = ["workload"] + labels + [name for _, name in refs]
    head += ["%s/%s" % (label, name.split()[0]) for _, name in refs for label in labels]
    head += ["%s MB" % label for label in labels] + ["Python MB"]
    print("| " + " | ".join(head) + " |")
    print("|" + "---|" * len(head))
    for r in rows:
        cells = [r["name"]] + [cell(r, k) for k in labels] + [cell(r, k) for k, _ in refs]
        cells += [ratio(r, label, k) for k, _ in refs for label in labels]
        cells += ["%.0f" % r[k][2] for k in labels] + ["%.0f" % r["py"][2] if "py" in r else "-"]
        print("| " + " | ".join(cells) + " |")


if __name__ == "__main__":
    main()
