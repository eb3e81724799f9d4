#!/usr/bin/env python3
"""Lists the option rows and choices of the reference that still show only
their key: the three letters (or fewer) the program compares, with no longer
word from core/program/optionwords.cpp.

    tools/refdoc/keyonly.py [docs/reference/instructions.md] [--choices] [--count]

One line per option: INSTRUCTION KEY kind; with --choices also one line per
choice keyword of three letters: INSTRUCTION KEY=CHOICE. --count prints only
the totals. A key of one or two letters is its own word (the parser reads no
more for it), so it is counted apart.
"""
import os
import re
import sys


def rows(path):
    word = None
    for line in open(path, encoding="utf-8"):
        m = re.match(r"^### (\S+)", line)
        if m:
            word = m.group(1)
            continue
        m = re.match(r"^\| `([^`]+)`(?: \(`([^`]+)`\))? \| (\w+) \| (.*?) \| ", line)
        if m and word:
            shown, key, kind, takes = m.group(1), m.group(2) or m.group(1), m.group(3), m.group(4)
            choices = [c.strip() for c in takes.split(",")] if kind == "choice" else []
            yield word, key, shown, kind, choices


def main(argv):
    here = os.path.dirname(os.path.abspath(__file__))
    args = [a for a in argv if not a.startswith("--")]
    path = args[0] if args else os.path.join(here, "..", "..", "docs", "reference", "instructions.md")
    show_choices = "--choices" in argv
    count_only = "--count" in argv
    total = key_only = short = 0
    choice_total = choice_key_only = 0
    for word, key, shown, kind, choices in rows(path):
        total += 1
        if shown == key:
            if len(key) < 3:
                short += 1
            else:
                key_only += 1
                if not count_only:
                    print(f"{word} {key} {kind}")
        for c in choices:
            choice_total += 1
            if len(c) == 3:
                choice_key_only += 1
                if show_choices and not count_only:
                    print(f"{word} {key}={c}")
    print(f"{key_only} of {total} option rows show only their three letters "
          f"({short} more have a key of one or two letters); "
          f"{choice_key_only} of {choice_total} choices show only their three letters",
          file=sys.stderr if not count_only else sys.stdout)


if __name__ == "__main__":
    main(sys.argv[1:])
