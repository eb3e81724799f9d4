#!/usr/bin/env python3
"""Checks that the examples' folder holds together.

check_index.py EXAMPLES_DIR

- README.md has a table row for every NAME.prg (a cell `NAME`) and none for
  a program that is not there;
- every data file (data/*.csv, written by make_data.R) is opened by some
  example's OPEN DATA line;
- every row of reference.csv belongs to an example that exists.
"""
import csv
import glob
import os
import re
import sys


def main():
    folder = sys.argv[1]
    programs = {os.path.basename(p)[:-4]: open(p, encoding="utf-8").read()
                for p in glob.glob(os.path.join(folder, "*.prg"))}
    readme = open(os.path.join(folder, "README.md"), encoding="utf-8").read()
    listed = set(re.findall(r"^\| `([a-z0-9_]+)` \|", readme, re.MULTILINE))
    faults = [f"{name}.prg is not listed in README.md" for name in sorted(set(programs) - listed)]
    faults += [f"README.md lists {name}, which has no program" for name in sorted(listed - set(programs))]

    opened = set()
    for text in programs.values():
        opened.update(m.lower() for m in re.findall(r"^OPEN\s+DATA\s+data/(\S+)", text, re.MULTILINE | re.IGNORECASE))
    for path in sorted(glob.glob(os.path.join(folder, "data", "*.csv"))):
        if os.path.basename(path).lower() not in opened:
            faults.append(f"data/{os.path.basename(path)} is read by no example")

    with open(os.path.join(folder, "reference.csv"), newline="") as f:
        examples = {row["example"] for row in csv.DictReader(f)}
    faults += [f"reference.csv has rows for {name}, which has no program" for name in sorted(examples - set(programs))]

    if faults:
        sys.exit("\n".join(faults))
    print(f"{len(programs)} examples listed, {len(opened)} data files read")


if __name__ == "__main__":
    main()
