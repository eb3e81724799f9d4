#!/usr/bin/python3
"""Times the interpreter workloads of bench/programs as whole processes.

Each workload is a molv program NAME.prg with twins doing the same work in
other systems, all run in the same session, each RUNS times, taking turns; the
best and median wall times, the peak resident memory and the ratios of molv's
best time to each twin's are printed as a Markdown table.

Twins are the files NAME.EXT or NAME.TAG.EXT of bench/programs with EXT one of
lua (Lua 5.4), py (Python 3), R (Rscript), inp (gretlcli -b) and gp (gnuplot); TAG names the
twin where a workload has several of one kind (read_csv.pandas.py,
read_csv.fread.R). Optional companions:
- NAME.setup.py: run once (python3 NAME.setup.py SIZE) in the scratch folder
  before the timing, to write the data files the workload reads; CI's
  bench.NAME smoke test runs it too, so it uses only the standard library.
- NAME.base.prg: the same program without the work being measured; molv's
  own time is then its best time less the base's best, and the ratios use it.
- A twin that prints a line "SECONDS x" reports its own time x (say, R's
  system.time around the work); the best of those is used instead of its wall
  time.

A workload with lines "* ENVIRONMENT NAME=value" runs its molv programs with
those settings (read_digits: "MOLV_THREADS=1", one thread against fread's
one).

A workload with a line "* GROWTH f AT MOST r" is also run at f times its size
(molv and its base only, their runs taking turns with the others); a table
after the main one gives molv's own time at both sizes and its growth, which
should stay at most r (a cost that grows with the size alone).

A workload with a line "* PEAK AT MOST m MB" has a memory target: a table
after the growth one gives each molv's peak resident memory at the
workload's size against m (a target for scale 1).

Results are checked before times count: a program that prints a line
"RESULT x y ..." (molv's in its .OUT, written by DISPLAY "RESULT" ...; a
twin's on standard output) is compared with molv's, number by number, to the
relative tolerance of the workload's line "* RESULT TOLERANCE t" (default
1e-9); with a line "* RESULT FILE name" the numbers are the last line of that
file (comma- or blank-separated) as each program leaves it. A twin whose
result differs, or that gives none where molv gives one, gets no ratio
("differs"), and what differed is printed on standard error.

A workload's size is the number in its "COMPUTE [INTEGER] N = ..." line; a
twin gets it as its first argument, or in place of the text @N@ in its file;
--scale multiplies it. The compile workload is written here: N COMPUTE lines
inside a DO loop that runs once; compile_repeated the same with two lines
repeated over and over; compile_typed is the compile program with 20,000
lines typed on standard input (each reads its program there), where a
statement that fails is rolled back: its time must grow in proportion to the
lines.

The graph workloads time the graph engine (graph_workload, built beside
molvw32) against gnuplot drawing the same plot as PostScript: graph_series
records one series of 100,000 entries in GRAPH's record order (gnuplot:
plot "x.dat" with lines), graph_contour the contour lines of a 200 x 200 grid
at 30 levels (gnuplot: set contour base; set cntrparam levels 30; splot).

--windowed times the windowed program too (build-wine/bin/molvw32.exe, or
the one of --wine-dir) through its /RUN under one Xvfb and a persistent Wine
server (tests/gui/session.sh, started and ended here); every molv after the
first gets the ratio of its best time to the first one's. It also times line
execution in the interactive program (molv_interactive_bench.exe: a block put
into the input window and run with Enter, start-up excluded) against the
headless program, whose start-up is taken off by an empty program's run:
typed_loop, a loop of 10^7 passes, against the same lines on standard input
(target 1.1x), and screen_lines, 20,000 DISPLAY lines reaching the output
window with BUFFEROUT 1 (target 1.5x) and 0 (3x), against /RUN writing them
to its output file.

Needs the twins' systems (Debian's lua5.4, python3-numpy, python3-pandas,
python3-statsmodels, r-base-core, gretl, gnuplot-nox ...); a twin whose
system is missing is left out with a note. The R twins also load packages
(Debian's r-cran-data.table, r-cran-fgarch, r-cran-quantreg, r-cran-aer,
r-cran-plm, r-cran-systemfit); one that is missing stops the run.
"""
import argparse
import glob
import math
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
# The first workloads, in this order; every other NAME.prg follows by name.
FIRST = ["scalar_loop", "sin_loop", "series", "calls_function", "calls_function_integer", "calls_procedure", "display", "empty", "compile",
         "compile_repeated", "compile_typed", "strings", "strings_grow", "matrix"]
# The graph engine's workloads: graph_workload against gnuplot.
GRAPH_WORKLOADS = ["graph_series", "graph_contour"]
GRAPH_SERIES_ENTRIES = 100000
GRAPH_CONTOUR_GRID = 200
GRAPH_CONTOUR_LEVELS = 30
SIZE_LINE = re.compile(r"^(COMPUTE \[INTEGER\] N = )(\d+)$", re.M)
SECONDS_LINE = re.compile(r"^SECONDS\s+([0-9.eE+-]+)\s*$", re.M)
RESULT_LINE = re.compile(r"^RESULT\s+(.*?)\s*$", re.M)
RESULT_TOLERANCE = re.compile(r"^\* RESULT TOLERANCE\s+(\S+)\s*$", re.M)
RESULT_FILE = re.compile(r"^\* RESULT FILE\s+(\S+)\s*$", re.M)
GROWTH_LINE = re.compile(r"^\* GROWTH\s+(\S+)\s+AT MOST\s+(\S+)\s*$", re.M)
PEAK_LINE = re.compile(r"^\* PEAK AT MOST\s+(\S+)\s+MB\s*$", re.M)
ENVIRONMENT_LINE = re.compile(r"^\* ENVIRONMENT\s+(\w+=\S*)\s*$", re.M)
DEFAULT_TOLERANCE = 1e-9
COMPILE_LINES = 100000
TYPED_LINES = 20000
# Twin kinds: extension -> (default label, argv prefix maker).
KINDS = {
    "lua": "Lua 5.4",
    "py": "Python",
    "R": "R",
    "inp": "gretl",
    "gp": "gnuplot",
}


def workloads():
    names = [os.path.basename(p)[:-4] for p in glob.glob(os.path.join(PROGRAMS, "*.prg"))]
    names = [n for n in names if "." not in n]
    rest = sorted(n for n in names if n not in FIRST)
    return FIRST + rest + GRAPH_WORKLOADS


def compile_sources(n):
    """The compile workload in the three languages: n statements run once."""
    prg = ["* N COMPUTE lines in a DO loop that runs once.", "COMPUTE S = 0.0", "DO I=1,1"]
    prg += [" COMPUTE S = S + %d*0.5" % k for k in range(1, n + 1)]
    prg += ["END DO", 'DISPLAY "RESULT" *.## S', ""]
    # A while loop: the body of a Lua for loop is limited to 2^17 instructions.
    lua = ["local s = 0.0", "local i = 1", "while i <= 1 do"]
    lua += ["  s = s + %d*0.5" % k for k in range(1, n + 1)]
    lua += ["  i = i + 1", "end", 'print(string.format("RESULT %.17g", s))', ""]
    py = ["def main():", "    s = 0.0", "    for i in range(1, 2):"]
    py += ["        s = s + %d*0.5" % k for k in range(1, n + 1)]
    py += ['    print("RESULT %.17g" % s)', "main()", ""]
    return {"prg": "\n".join(prg), "lua": "\n".join(lua), "py": "\n".join(py)}


def prepare_graph(workload, scale, work, args):
    """The data and gnuplot script of a graph workload; returns graph_workload's
    arguments and the gnuplot twin [(key, label, argv, stdin)]."""
    if workload == "graph_series":
        n = max(1, int(GRAPH_SERIES_ENTRIES * scale))
        with open(os.path.join(work, "x.dat"), "w") as f:
            for t in range(n):
                f.write("%.6f\n" % (math.sin(t * 0.001) * 100.0 + math.cos(t * 0.37) * 10.0))
        script = 'set terminal postscript\nset output "x.ps"\nplot "x.dat" with lines\n'
        graph_args = ["series", str(n)]
    else:
        n = max(2, int(GRAPH_CONTOUR_GRID * math.sqrt(scale)))
        xs = [-3.0 + 6.0 * i / (n - 1) for i in range(n)]
        with open(os.path.join(work, "grid.dat"), "w") as f:
            for y in xs:
                for x in xs:
                    f.write("%.6f %.6f %.6f\n" % (x, y, math.sin(x) * math.cos(y) + 0.1 * x))
                f.write("\n")
        script = ('set terminal postscript\nset output "grid.ps"\nset contour base\n'
                  'set cntrparam levels %d\nsplot "grid.dat" with lines\n' % GRAPH_CONTOUR_LEVELS)
        graph_args = ["contour", str(n), str(GRAPH_CONTOUR_LEVELS)]
    with open(os.path.join(work, workload + ".gp"), "w") as f:
        f.write(script)
    return graph_args + [workload + ".kpx"], [("gp", "gnuplot", [args.gnuplot, workload + ".gp"], None)]


def twin_files(workload):
    """[(key, label, file name)] of the workload's twins."""
    out = []
    for path in sorted(glob.glob(os.path.join(PROGRAMS, workload + ".*"))):
        name = os.path.basename(path)
        parts = name[len(workload) + 1:].split(".")
        ext = parts[-1]
        if ext not in KINDS or parts[0] in ("setup", "base"):
            continue
        tag = ".".join(parts[:-1])
        label = "%s %s" % (KINDS[ext], tag) if tag else KINDS[ext]
        out.append((tag + "." + ext if tag else ext, label, name))
    return out


def twin_argv(args, name, size, work):
    ext = name.rsplit(".", 1)[-1]
    arg = [] if size is None else [str(size)]
    if ext == "lua":
        return [args.lua, name] + arg
    if ext == "py":
        return [args.python, name] + arg
    if ext == "R":
        return [args.rscript, "--vanilla", name] + arg
    if ext == "inp":
        # The whole path: gretl would otherwise take one of its sample scripts of that name.
        return [args.gretl, "-b", os.path.join(work, name)]
    if ext == "gp":
        return [args.gnuplot, name]
    raise ValueError(name)


def copy_with_size(src, dst, size):
    with open(src) as f:
        text = f.read()
    used = "@N@" in text
    if used and size is not None:
        text = text.replace("@N@", str(size))
    with open(dst, "w") as f:
        f.write(text)
    return used


def repeated_sources(n):
    """compile_repeated: the compile workload's n lines, two lines over and over."""
    prg = ["* N lines, two repeated, in a DO loop that runs once.", "COMPUTE S = 0.0", "DO I=1,1"]
    prg += [" COMPUTE S = S + 0.5", " COMPUTE S = S * 0.75"] * (n // 2) + [" COMPUTE S = S + 0.5"] * (n % 2)
    prg += ["END DO", 'DISPLAY "RESULT" *.############ S', ""]
    lua = ["local s = 0.0", "local i = 1", "while i <= 1 do"]
    lua += ["  s = s + 0.5", "  s = s * 0.75"] * (n // 2) + ["  s = s + 0.5"] * (n % 2)
    lua += ["  i = i + 1", "end", 'print(string.format("RESULT %.17g", s))', ""]
    py = ["def main():", "    s = 0.0", "    for i in range(1, 2):"]
    py += ["        s = s + 0.5", "        s = s * 0.75"] * (n // 2) + ["        s = s + 0.5"] * (n % 2)
    py += ['    print("RESULT %.17g" % s)', "main()", ""]
    return {"prg": "\n".join(prg), "lua": "\n".join(lua), "py": "\n".join(py)}


def prepare(workload, scale, work, args):
    """Writes the workload's programs into work; returns (molv files, twins)
    with twins [(key, label, argv, stdin)]."""
    twins = []
    if workload in ("compile", "compile_typed", "compile_repeated"):
        n = max(1, int((TYPED_LINES if workload == "compile_typed" else COMPILE_LINES) * scale))
        sources = repeated_sources(n) if workload == "compile_repeated" else compile_sources(n)
        for ext, text in sources.items():
            with open(os.path.join(work, workload + "." + ext), "w") as f:
                f.write(text)
        typed = workload == "compile_typed"
        for ext in ("lua", "py"):
            name = workload + "." + ext
            exe = args.lua if ext == "lua" else args.python
            twins.append((ext, KINDS[ext], [exe, "-"] if typed else [exe, name], name if typed else None))
        return [workload + ".prg"], twins
    with open(os.path.join(PROGRAMS, workload + ".prg")) as f:
        prg = f.read()
    m = SIZE_LINE.search(prg)
    n = max(1, int(int(m.group(2)) * scale)) if m else None
    molv_files = []
    for suffix in ("", ".base"):
        src = os.path.join(PROGRAMS, workload + suffix + ".prg")
        if not os.path.exists(src):
            continue
        with open(src) as f:
            text = f.read()
        if n is not None:
            text = SIZE_LINE.sub(lambda g: g.group(1) + str(n), text)
        with open(os.path.join(work, workload + suffix + ".prg"), "w") as f:
            f.write(text)
        molv_files.append(workload + suffix + ".prg")
    setup = os.path.join(PROGRAMS, workload + ".setup.py")
    if os.path.exists(setup):
        # Run in place (as CTest's smoke run does), so a setup may share another's.
        subprocess.run([args.python, setup] + ([str(n)] if n is not None else []), cwd=work, check=True)
    for key, label, name in twin_files(workload):
        used = copy_with_size(os.path.join(PROGRAMS, name), os.path.join(work, name), n)
        exe = twin_argv(args, name, None if used else n, work)
        if shutil.which(exe[0]) is None:
            print("note: %s left out (%s not found)" % (name, exe[0]), file=sys.stderr)
            continue
        twins.append((key, label, exe, None))
    return molv_files, twins


GNU_TIME = "/usr/bin/time" if os.path.exists("/usr/bin/time") else None


def growth_spec(workload):
    """(factor, most) of the workload's GROWTH line, or None."""
    path = os.path.join(PROGRAMS, workload + ".prg")
    text = open(path).read() if os.path.exists(path) else ""
    m = GROWTH_LINE.search(text)
    return (float(m.group(1)), float(m.group(2))) if m else None


def peak_spec(workload):
    """The MB of the workload's PEAK line, or None."""
    path = os.path.join(PROGRAMS, workload + ".prg")
    text = open(path).read() if os.path.exists(path) else ""
    m = PEAK_LINE.search(text)
    return float(m.group(1)) if m else None


def environment_spec(workload):
    """The workload's settings ["NAME=value", ...] for its molv programs."""
    path = os.path.join(PROGRAMS, workload + ".prg")
    text = open(path).read() if os.path.exists(path) else ""
    return ENVIRONMENT_LINE.findall(text)


def run_once(argv, cwd, stdin=None):
    """Seconds (the program's own SECONDS line, else wall time), peak
    resident MB and standard output of one run; with stdin (a file of cwd) the
    program reads it on standard input.  The peak comes from GNU time: a
    child's own rusage would also count the forked Python before exec."""
    rss_file = os.path.join(cwd, ".peak")
    full = [GNU_TIME, "-f", "%M", "-o", rss_file] + argv if GNU_TIME else argv
    # The file data an earlier run left unwritten goes to the disk first, not
    # timed: otherwise a program that syncs what it writes (molv's
    # replacements) waits for the previous program's writes as well.
    os.sync()
    start = time.perf_counter()
    fin = open(os.path.join(cwd, stdin)) if stdin else subprocess.DEVNULL
    try:
        # An ODBC workload's setup writes its odbc.ini into the scratch folder.
        env = dict(os.environ, ODBCINI=os.path.join(cwd, "odbc.ini"), ODBCSYSINI=cwd)
        proc = subprocess.run(full, cwd=cwd, stdin=fin, stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=env)
    finally:
        if stdin:
            fin.close()
    elapsed = time.perf_counter() - start
    if stdin:
        with open(os.path.join(cwd, ".stdout"), "wb") as fout:
            fout.write(proc.stdout)
    if proc.returncode != 0:
        raise RuntimeError("%s exited with %d: %s" % (" ".join(argv), proc.returncode,
                                                      (proc.stderr + proc.stdout).decode(errors="replace").strip()))
    own = SECONDS_LINE.search(proc.stdout.decode(errors="replace"))
    if own:
        elapsed = float(own.group(1))
    peak = float("nan")
    if GNU_TIME:
        with open(rss_file) as f:
            peak = int(f.read().split()[-1]) / 1024.0
    return elapsed, peak, proc.stdout.decode(errors="replace")


def result_numbers(text):
    """The numbers of a RESULT line or a data line; a field that is no number
    (say, NA) stays as its text."""
    out = []
    for word in re.split(r"[,\s]+", text.strip()):
        if word:
            try:
                out.append(float(word))
            except ValueError:
                out.append(word.strip('"'))
    return out


def read_result(spec, work, output):
    """A run's result: the last line of spec's file, else the last RESULT
    line of output (text); None when there is none."""
    if spec.get("file"):
        path = os.path.join(work, spec["file"])
        if not os.path.exists(path):
            return None
        last = ""
        with open(path, errors="replace") as f:
            for line in f:
                if line.strip():
                    last = line
        return result_numbers(last) if last else None
    lines = RESULT_LINE.findall(output or "")
    return result_numbers(lines[-1]) if lines else None


def results_differ(ref, got, tolerance):
    """None when got matches ref to the relative tolerance, else why not."""
    if got is None:
        return "no result"
    if len(ref) != len(got):
        return "%d numbers against %d" % (len(got), len(ref))
    for i, (a, b) in enumerate(zip(ref, got)):
        if isinstance(a, float) and isinstance(b, float):
            if not math.isclose(a, b, rel_tol=tolerance, abs_tol=tolerance * 1e-3):
                return "number %d: %r against %r" % (i + 1, b, a)
        elif a != b:
            return "item %d: %r against %r" % (i + 1, b, a)
    return None


def measure(commands, cwd, runs, spec=None, reference=None):
    """Runs each command RUNS times, taking turns so that a change in the
    machine's load falls on all of them alike; returns ({key: (best, median,
    peak MB)}, {key: why its result differs from the reference's}).  Each
    command is (argv, check, stdin, result[, cwd]): result(stdout) reads its
    run's result, or is None for a run that gives none (a base program); cwd,
    when given, is the command's own folder instead of the workload's."""
    spec = spec or {}
    times = {key: [] for key in commands}
    peaks = {key: 0.0 for key in commands}
    ref = None
    differs = {}
    for _ in range(runs):
        for key, (argv, check, stdin, result, *own_cwd) in commands.items():
            t, rss, out = run_once(argv, own_cwd[0] if own_cwd else cwd, stdin)
            if check:
                check()
            times[key].append(t)
            peaks[key] = max(peaks[key], rss)
            if result is None:
                continue
            got = result(out)
            if key == reference:
                ref = ref or got
            elif ref is not None and key not in differs:
                why = results_differ(ref, got, spec.get("tolerance", DEFAULT_TOLERANCE))
                if why:
                    differs[key] = why
    return {key: (min(times[key]), statistics.median(times[key]), peaks[key]) for key in commands}, differs


def molv_check(work, name, output=None):
    # A workload's line "* EXPECTED MESSAGE text" accepts the warning "## text".
    path = os.path.join(PROGRAMS, name)
    text = open(path).read() if os.path.exists(path) else ""
    expected = {"## " + m for m in re.findall(r"^\* EXPECTED MESSAGE (.*)$", text, re.M)}

    def check():
        out = output or name[:-4] + ".OUT"
        with open(os.path.join(work, out), errors="replace") as f:
            for line in f:
                if line.startswith("## ") and line.rstrip("\n") not in expected:
                    raise RuntimeError("%s reported: %s" % (name, line.strip()))
    return check


def result_spec(workload):
    """The workload's result check: {"tolerance": t, "file": name or None}."""
    path = os.path.join(PROGRAMS, workload + ".prg")
    text = open(path).read() if os.path.exists(path) else ""
    tol = RESULT_TOLERANCE.search(text)
    fil = RESULT_FILE.search(text)
    return {"tolerance": float(tol.group(1)) if tol else DEFAULT_TOLERANCE, "file": fil.group(1) if fil else None}


def molv_result(spec, work, name, output=None):
    """Reads a molv run's result from its output file (a RESULT line) or spec's file."""
    def result(_stdout):
        path = os.path.join(work, output or name[:-4] + ".OUT")
        text = open(path, errors="replace").read() if os.path.exists(path) else ""
        return read_result(spec, work, text)
    return result


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--molv", action="append", metavar="[LABEL=]PATH",
                    help="a molvw32 to time (repeatable, e.g. before=/tmp/old/molvw32); default build/bin/molvw32")
    ap.add_argument("--windowed", action="store_true",
                    help="also time the windowed program's /RUN under Xvfb and Wine")
    ap.add_argument("--wine-dir", default=os.path.join(HERE, "..", "build-wine"),
                    help="the winelib build of --windowed (default build-wine)")
    ap.add_argument("--runs", type=int, default=5)
    ap.add_argument("--scale", type=float, default=1.0)
    ap.add_argument("--only", default="", help="comma-separated workloads")
    ap.add_argument("--lua", default=shutil.which("lua5.4") or "lua5.4")
    ap.add_argument("--python", default="/usr/bin/python3")
    ap.add_argument("--rscript", default=shutil.which("Rscript") or "Rscript")
    ap.add_argument("--gretl", default=shutil.which("gretlcli") or "gretlcli")
    ap.add_argument("--gnuplot", default=shutil.which("gnuplot") or "gnuplot")
    args = ap.parse_args()
    args.load_start = os.getloadavg()
    molvs = []
    for spec in args.molv or [os.path.join(HERE, "..", "build", "bin", "molvw32")]:
        label, _, path = spec.rpartition("=")
        molvs.append((label or "molv", os.path.abspath(path), [os.path.abspath(path)]))
    session = None
    if args.windowed:
        wine_dir = os.path.abspath(args.wine_dir)
        session = ["sh", os.path.join(HERE, "..", "tests", "gui", "session.sh")]
        subprocess.run(session + ["start", wine_dir], check=True)
        molvs.append(("windowed", os.path.join(wine_dir, "bin", "molvw32.exe"),
                      session + ["run", wine_dir, os.path.join(wine_dir, "bin", "molvw32.exe")]))
    interactive_rows = []
    try:
        rows = time_workloads(args, molvs)
        if session:
            interactive_rows = time_interactive(args, wine_dir, session, molvs[0][1])
    finally:
        if session:
            subprocess.run(session + ["stop", wine_dir])
    print_table(args, molvs, rows)
    print_growth(rows)
    print_peaks(args, rows)
    print_interactive(interactive_rows)


# Interactive line execution: name, program (n passes), passes, how the
# headless program reads or writes it, the targets by BUFFEROUT.
INTERACTIVE = [
    ("typed_loop", "DO I=1,%d\n  COMPUTE X = I\nEND DO\n", 10**7, "stdin", {1: 1.1}),
    ("screen_lines", "DO I=1,%d\n  DISPLAY I\nEND DO\n", 20000, "file", {1: 1.5, 0: 3.0}),
]


def time_interactive(args, wine_dir, session, headless):
    bench = os.path.join(wine_dir, "bin", "molv_interactive_bench.exe")
    rows = []
    work = tempfile.mkdtemp(prefix="molv_interactive_")
    try:
        with open(os.path.join(work, "empty.prg"), "w"):
            pass
        for name, text, size, kind, targets in INTERACTIVE:
            if args.only and name not in args.only.split(","):
                continue
            prg = name + ".prg"
            with open(os.path.join(work, prg), "w") as f:
                f.write(text % max(1, int(size * args.scale)))

            def best(argv, stdin=None):
                return min(run_once(argv, work, stdin)[0] for _ in range(args.runs))

            if kind == "stdin":
                own = best([headless], prg) - best([headless], "empty.prg")
            else:
                own = best([headless, "/RUN", prg]) - best([headless, "/RUN", "empty.prg"])
            for buffer_out, target in targets.items():
                windowed = best(session + ["run", wine_dir, bench, os.path.join(work, prg), str(buffer_out)])
                rows.append((name, buffer_out, windowed, own, target))
                print("%s BUFFEROUT %d: windowed %.3f s, headless %.3f s" % (name, buffer_out, windowed, own),
                      file=sys.stderr)
            print("done: %s" % name, file=sys.stderr)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return rows


def print_interactive(rows):
    if not rows:
        return
    print()
    print("Interactive line execution: seconds from Enter to the program waiting again, best of the runs, "
          "against the headless program's best less its start-up (an empty program's best).")
    print()
    print("| workload | BUFFEROUT | windowed | headless | ratio | target |")
    print("|---|---|---|---|---|---|")
    for name, buffer_out, windowed, own, target in rows:
        ratio = "%.2f" % (windowed / own) if own > 0 else "-"
        print("| %s | %d | %.3f | %.3f | %s | %.1f |" % (name, buffer_out, windowed, own, ratio, target))


def time_workloads(args, molvs):
    chosen = [w for w in workloads() if not args.only or w in args.only.split(",")]
    rows = []
    for w in chosen:
        work = tempfile.mkdtemp(prefix="molv_programs_")
        growth = growth_spec(w)
        grown = tempfile.mkdtemp(prefix="molv_programs_") if growth else None
        try:
            commands = {}
            if w in GRAPH_WORKLOADS:
                graph_args, twins = prepare_graph(w, args.scale, work, args)
                molv_files = []
                for label, path, _ in molvs:
                    commands[label] = ([os.path.join(os.path.dirname(path), "graph_workload")] + graph_args, None,
                                       None, None)
            else:
                molv_files, twins = prepare(w, args.scale, work, args)
            typed = w == "compile_typed"
            spec = result_spec(w)
            settings = environment_spec(w)
            for label, path, argv in molvs:
                # The workload's settings: env (which execs molv) sets them.
                argv = ["env"] + settings + argv if settings else argv
                for name in molv_files:
                    base = name.endswith(".base.prg")
                    key = label + (" (base)" if base else "")
                    output = ".stdout" if typed else None
                    result = None if base else molv_result(spec, work, name, output)
                    if typed:
                        commands[key] = (argv, molv_check(work, name, output), name, result)
                    else:
                        commands[key] = (argv + ["/RUN", name], molv_check(work, name), None, result)
            labels = {}
            for key, label, argv, stdin in twins:
                commands[key] = (argv, None, stdin, lambda out, spec=spec: read_result(spec, work, out))
                labels[key] = label
            if growth:
                # molv and its base at the larger size, in a folder of their own.
                grown_files, _ = prepare(w, args.scale * growth[0], grown, args)
                for label, path, argv in molvs:
                    for name in grown_files:
                        key = label + (" (base)" if name.endswith(".base.prg") else "") + GROWN
                        commands[key] = (argv + ["/RUN", name], molv_check(grown, name), None, None, grown)
            result, differs = measure(commands, work, args.runs, spec, molvs[0][0] if molvs else None)
            for key, why in differs.items():
                print("note: %s of %s: result differs from molv's (%s)" % (labels.get(key, key), w, why),
                      file=sys.stderr)
            rows.append((w, result, labels, differs, growth, [label for label, _, _ in molvs]))
            print("done: %s" % w, file=sys.stderr)
        finally:
            shutil.rmtree(work, ignore_errors=True)
            if grown:
                shutil.rmtree(grown, ignore_errors=True)
    return rows


GROWN = " (grown)"


def own_time(result, label, suffix=""):
    """A molv's best time less its base's best, when it has a base."""
    best = result[label + suffix][0]
    base = result.get(label + " (base)" + suffix)
    return best - base[0] if base else best


def print_growth(rows):
    grown = [row for row in rows if row[4]]
    if not grown:
        return
    print()
    print("Growth: molv's own time (best less its base's best) at the workload's size and at the larger one.")
    print()
    print("| workload | program | own | own, larger | factor | growth | at most |")
    print("|---|---|---|---|---|---|---|")
    for w, result, _, _, (factor, most), labels in grown:
        for label in labels:
            small, large = own_time(result, label), own_time(result, label, GROWN)
            ratio = "%.2f" % (large / small) if small > 0 else "-"
            print("| %s | %s | %.3f | %.3f | %g | %s | %g |" % (w, label, small, large, factor, ratio, most))


def print_peaks(args, rows):
    limited = [(row, peak_spec(row[0])) for row in rows if peak_spec(row[0])]
    if not limited:
        return
    print()
    print("Memory: molv's peak resident MB at the workload's size (scale %g) against its target at scale 1."
          % args.scale)
    print()
    print("| workload | program | MB | at most | within |")
    print("|---|---|---|---|---|")
    for (w, result, _, _, _, labels), most in limited:
        for label in labels:
            mb = result[label][2]
            print("| %s | %s | %.0f | %g | %s |" % (w, label, mb, most, "yes" if mb <= most else "NO"))


def print_table(args, molvs, rows):
    print("Seconds, best / median of %d runs (scale %g); peak resident MB; the ratio is molv's best (own) time "
          "over the program's best (a molv after the first: its best over the first's); \"differs\": the "
          "program's result is not molv's, so its time does not count." % (args.runs, args.scale))
    print("Load average (1, 5, 15 minutes) at the start %s, at the end %s." %
          (" ".join("%.1f" % x for x in args.load_start), " ".join("%.1f" % x for x in os.getloadavg())))
    print()
    print("| workload | program | best | median | MB | ratio |")
    print("|---|---|---|---|---|---|")
    for w, result, labels, differs, _, _ in rows:
        first = None
        for label, _, _ in molvs:
            best, median, mb = result[label]
            own = best
            base = result.get(label + " (base)")
            if base:
                own = best - base[0]
            note = " (own %.3f)" % own if base else ""
            # The molvs after the first against it (windowed over headless, new over old).
            ratio = "%.2f" % (best / first) if first else ""
            first = first or best
            print("| %s | %s | %.3f%s | %.3f | %.0f | %s |" % (w, label, best, note, median, mb, ratio))
            for key, twin in labels.items():
                tb, tm, tmb = result[key]
                ratio = "%.2f" % (own / tb) if tb > 0 else "-"
                if key in differs:
                    ratio = "differs"
                name = twin if len(molvs) == 1 else "%s (vs %s)" % (twin, label)
                print("| %s | %s | %.3f | %.3f | %.0f | %s |" % (w, name, tb, tm, tmb, ratio))


if __name__ == "__main__":
    main()
