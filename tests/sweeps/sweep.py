#!/usr/bin/env python3
"""Runs one program two ways that must print the same results.

sweep.py MODE MOLVW32 PROGRAM WORK_DIR [FILES_DIR]

MODE twice: the program followed by itself, in one session, must print the
  same the second time: what one run leaves behind (an equation, a series,
  a setting, a counter) must not change what the next run prints. The two
  copies are set apart by a DISPLAY of a marker line and each starts with
  ENV NOECHO, so the echo of a program that turns it off itself reads the
  same both times.
MODE block: the program's statements inside one BEGIN ... END block must
  print what they print typed one by one: the compiled and the typed paths
  of every instruction give the same numbers. Both runs start with ENV
  NOECHO (a block echoes its lines as it compiles them); the location lines
  that a message inside compiled code adds are left out of the comparison.

The program runs through `molvw32 /RUN` in a fresh folder holding a copy of
FILES_DIR (a golden's companion files, or an example's data/ folder). A
program's answers file (NAME.answers beside it) is given twice over for
MODE twice. Programs left out of a sweep, with the reason, are listed in
excluded.txt beside this script, and a program that defines a PROCEDURE or
FUNCTION is left out of MODE block (a definition cannot be inside a block):
such a program exits 77 (skipped).
"""
import os
import re
import shutil
import subprocess
import sys

MARK = b"@@ THE SAME PROGRAM ONCE MORE @@"
# A PROCEDURE or FUNCTION definition (the instruction's first three letters).
DEFINITION = re.compile(rb"(?im)^[ \t]*(PRO|FUN)[A-Z]*([ \t]|$)")
# Lines that say where compiled code stood: they name the block.
LOCATION = re.compile(rb"^(The Error Occurred At Location|Line \d+ of |\(\d\d\.\d{4}\) )")


def excluded(mode, name):
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "excluded.txt")
    for line in open(path, encoding="utf-8"):
        parts = line.split(None, 2)
        if len(parts) >= 2 and not line.startswith("#") and parts[0] in (mode, "both") and parts[1] == name:
            return parts[2].strip() if len(parts) > 2 else "listed"
    return None


def prepare(work, files):
    shutil.rmtree(work, ignore_errors=True)
    if files and os.path.isdir(files):
        shutil.copytree(files, work)
    else:
        os.makedirs(work)


def run(molv, work, name, text, answers):
    with open(os.path.join(work, name + ".prg"), "wb") as f:
        f.write(text)
    args = [molv, "/RUN", name + ".prg"]
    if answers:
        args.append("/ANSWERS=" + answers)
    proc = subprocess.run(args, cwd=work, stdin=subprocess.DEVNULL, capture_output=True, timeout=600,
                          env=dict(os.environ, SOURCE_DATE_EPOCH="0"))
    out_path = os.path.join(work, name + ".OUT")
    out = open(out_path, "rb").read() if os.path.exists(out_path) else b""
    return proc.returncode, out, proc.stderr


def lines_of(out, echoed=frozenset()):
    """The lines of an output that carry results: not blank, not a location
    line, not the echo of the ENV NOECHO put in front (echoed while echo is
    still on) nor of a line of `echoed` (a program that turns the echo on
    again echoes its typed lines, which a block echoed as it compiled them)."""
    return [line.rstrip() for line in out.split(b"\n")
            if line.strip() and not LOCATION.match(line) and line.rstrip() != b"ENV NOECHO"
            and line.rstrip() not in echoed]


def first_difference(a, b, names):
    import difflib
    diff = difflib.unified_diff([x.decode("latin-1") for x in a], [x.decode("latin-1") for x in b],
                                names[0], names[1], n=2, lineterm="")
    return "\n".join(list(diff)[:60])


def main():
    mode, molv, program, work = sys.argv[1:5]
    files = sys.argv[5] if len(sys.argv) > 5 else ""
    molv = os.path.abspath(molv)
    name = os.path.basename(program)[:-4]
    text = open(program, "rb").read()
    reason = excluded(mode, name)
    if not reason and mode == "block" and DEFINITION.search(text):
        reason = "a PROCEDURE or FUNCTION definition cannot be inside a block"
    if reason:
        print(f"{name}: left out of the {mode} sweep: {reason}")
        return 77
    if not text.endswith(b"\n"):
        text += b"\n"
    answers = os.path.splitext(program)[0] + ".answers"
    answers = answers if os.path.exists(answers) else ""
    start = b"ENV NOECHO\n"
    if mode == "twice":
        prepare(work, files)
        if answers:
            doubled = os.path.join(work, "answers.twice")
            content = open(answers, "rb").read()
            if not content.endswith(b"\n"):
                content += b"\n"
            open(doubled, "wb").write(content + content)
            answers = doubled
        code, out, err = run(molv, work, name,
                             start + text + b'DISPLAY "' + MARK + b'"\n' + start + text, answers)
        if code != 0:
            sys.exit(f"{name}: the program run twice exits {code}\n" + out.decode("latin-1")[-3000:]
                     + err.decode("latin-1")[-2000:])
        parts = out.split(MARK + b"\n")
        if len(parts) != 2:
            sys.exit(f"{name}: the marker between the two runs was printed {len(parts) - 1} times")
        marker_echo = {b'DISPLAY "' + MARK + b'"'}
        first, second = lines_of(parts[0], marker_echo), lines_of(parts[1], marker_echo)
        if first != second:
            sys.exit(f"{name}: the second run prints otherwise than the first\n"
                     + first_difference(first, second, ("first run", "second run")))
        return 0
    if mode == "block":
        prepare(os.path.join(work, "typed"), files)
        code1, out1, err1 = run(molv, os.path.join(work, "typed"), name, start + text, answers)
        prepare(os.path.join(work, "block"), files)
        code2, out2, err2 = run(molv, os.path.join(work, "block"), name,
                                start + b"BEGIN\n" + text + b"END\n", answers)
        echoed = frozenset(line.rstrip() for line in text.split(b"\n") if line.strip())
        typed, block = lines_of(out1, echoed), lines_of(out2, echoed)
        if code1 != code2 or typed != block:
            sys.exit(f"{name}: inside BEGIN ... END (exit {code2}) it prints otherwise than typed (exit {code1})\n"
                     + first_difference(typed, block, ("typed", "in a block")))
        return 0
    sys.exit(f"unknown mode {mode}")


if __name__ == "__main__":
    sys.exit(main())
