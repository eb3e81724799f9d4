#!/usr/bin/env python3
"""Runs every program block of one documentation page as a user would copy it.

check_doc_blocks.py MOLVW32 DATA_DIR WORK_DIR PAGE.md

A block is a fenced code block whose info string is `prg` (it must run
cleanly) or `prg-error` (it shows an error on purpose). Each block is
written to block.prg in a fresh folder of its own under WORK_DIR beside a
copy of DATA_DIR as data/, and runs there through `molvw32 /RUN block.prg`.

A `prg` block fails when the run exits non-zero or its output holds a
message ("## " line) other than the note every R-written CSV file gives
on its row-name column. A `prg-error` block fails when its output holds no
message. Every failure of the page is listed, by the page and the block's
first line.
"""
import os
import re
import shutil
import subprocess
import sys

EXPECTED_MESSAGES = {"## The first column has no name: its row labels are skipped"}
FENCE = re.compile(r"^(\s*)(`{3,}|~{3,})\s*([^\s`]*)")


def blocks(path):
    """Yields (line number, info string, text) for each fenced block of a Markdown page."""
    lines = open(path, encoding="utf-8").read().splitlines()
    i = 0
    while i < len(lines):
        m = FENCE.match(lines[i])
        if not m:
            i += 1
            continue
        indent, fence, info = len(m.group(1)), m.group(2), m.group(3)
        start = i + 1
        body = []
        i += 1
        while i < len(lines):
            close = lines[i].strip()
            if close.startswith(fence[0] * len(fence)) and close.strip(fence[0]) == "":
                break
            line = lines[i]
            # A block inside a list item is indented: the copy a user takes is not.
            body.append(line[indent:] if line[:indent].strip() == "" else line)
            i += 1
        i += 1
        yield start, info, "\n".join(body) + "\n"


def first_line(text):
    for line in text.splitlines():
        if line.strip():
            return line.strip()
    return "(empty block)"


def main():
    molv, data, work, page = sys.argv[1:5]
    molv = os.path.abspath(molv)
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    name = os.path.basename(page)
    failures = []
    count = 0
    for number, info, text in blocks(page):
        if info not in ("prg", "prg-error"):
            continue
        count += 1
        folder = os.path.join(work, f"block{count:03d}")
        os.makedirs(folder)
        shutil.copytree(data, os.path.join(folder, "data"))
        with open(os.path.join(folder, "block.prg"), "w", encoding="utf-8") as f:
            f.write(text)
        where = f"{name}:{number}: block \"{first_line(text)}\""
        try:
            run = subprocess.run([molv, "/RUN", "block.prg"], cwd=folder, stdin=subprocess.DEVNULL,
                                 capture_output=True, text=True, timeout=120)
        except subprocess.TimeoutExpired:
            failures.append(f"{where}: did not finish in 120 seconds")
            continue
        out_path = os.path.join(folder, "block.OUT")
        output = open(out_path, encoding="utf-8", errors="replace").read() if os.path.exists(out_path) else ""
        messages = [line.rstrip() for line in output.splitlines() if line.startswith("## ")]
        if info == "prg-error":
            if not messages:
                failures.append(f"{where}: meant to show an error, but printed no message")
            continue
        unexpected = [m for m in messages if m not in EXPECTED_MESSAGES]
        if run.returncode != 0 or unexpected:
            detail = unexpected[0] if unexpected else "no message"
            failures.append(f"{where}: exit status {run.returncode}, {detail}")
    if failures:
        sys.exit(f"{name}: {len(failures)} of {count} program blocks fail (runs in {work}):\n  "
                 + "\n  ".join(failures))
    print(f"{name}: {count} program blocks run cleanly")


if __name__ == "__main__":
    main()
