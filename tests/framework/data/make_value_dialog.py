#!/usr/bin/env python3
"""Writes value_dialog.tmpl: the in-memory dialog template of a small dialog
(row buttons OK and Cancel, a static "Value:" and a 10-digit edit beside it,
4 dialog units a character), laid out by hand from the template format so
that the builder's bytes are checked against an independent writer.

Run: python3 tests/framework/data/make_value_dialog.py  (writes the file beside it)
"""
import os
import struct


def text(s):
    return s.encode("utf-16-le") + b"\0\0"


def align4(b):
    return b + b"\0" * (-len(b) % 4)


def item(style, x, y, cx, cy, ident, atom, title):
    return struct.pack("<IIhhhhH", style, 0, x, y, cx, cy, ident) + struct.pack("<HH", 0xFFFF, atom) + text(title) + b"\0\0"


out = struct.pack("<IIHhhhh", 0x90C80080, 0, 4, 0, 0, 140, 56) + struct.pack("<HH", 0, 0) + text("Value")
items = [
    (0x50010000, 20, 32, 50, 14, 1, 0x80, "OK"),
    (0x50010000, 80, 32, 50, 14, 2, 0x80, "Cancel"),
    (0x50000000, 10, 10, 24, 8, 1003, 0x82, "Value:"),
    (0x50810000, 36, 10, 40, 12, 1004, 0x81, ""),
]
for it in items:
    out = align4(out) + item(*it)

with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "value_dialog.tmpl"), "wb") as f:
    f.write(out)
