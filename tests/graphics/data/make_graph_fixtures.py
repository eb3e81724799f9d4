#!/usr/bin/python3
"""Writes the graph-file fixtures of tests/graphics/data and the seeds of
fuzz/corpus/graphfile straight from the byte layout of the graph file (magic
56 56 12 12, little-endian i16/i32/16.16 operands, texts ended by NUL, a font
operand as its i16 code and the face name), independently of the C++ writer:

  records.txt  one sample of every record and of reserved opcodes: the bytes
               in hex, a tab, and the line `kpxtool dump` prints for them
  empty.kpx    the recording of a graph with nothing in it (18 bytes)
  sales.kpx    X = 2.45, 3.15, 7.85, 5.65 (quarterly from 1990:1) as GRAPH
               records it with HEADER="Sales", the key NON labelled "X" and
               ticks on (297 bytes)
  two.kpx      empty.kpx, then sales.kpx
  *.dump       what `kpxtool dump` prints for each

    /usr/bin/python3 tests/graphics/data/make_graph_fixtures.py
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", "..", ".."))
CORPUS = os.path.join(ROOT, "fuzz", "corpus", "graphfile")
MAGIC = b"\x56\x56\x12\x12"

NAMES = {0: "RecordStart", 1: "RecordEnd", 2: "PushTransform", 3: "PopTransform", 4: "ConcatTransform",
         5: "Orientation", 6: "MoveTo", 7: "LineTo", 8: "Point", 9: "GridMark", 10: "ShadeMark",
         13: "Rectangle", 14: "Quad", 15: "FontSize", 16: "FontStyle", 17: "TextDirection", 19: "Text",
         20: "Symbol", 21: "SymbolSize", 24: "LineWeight", 25: "GraphEnd", 26: "AxisLabelSpace",
         27: "VerticalAxis", 28: "HorizontalAxis", 29: "DateAxis", 30: "EnterPlotArea", 31: "EnterFreeArea",
         32: "Header", 33: "Subheader", 34: "HorizontalLabel", 35: "VerticalLabels", 36: "ScatterData",
         37: "SeriesData", 38: "GroupedData", 39: "FrameBox", 40: "Key", 41: "PlacedText", 42: "LabelAxis",
         43: "GridLabels", 44: "Shading", 45: "Footer", 48: "StrokePath", 86: "NextHeader"}


def quoted(text):
    out = '"'
    for b in text:
        if b in (0x22, 0x5C):
            out += "\\" + chr(b)
        elif b < 32 or b > 126:
            out += "\\%03o" % b
        else:
            out += chr(b)
    return out + '"'


class Record:
    """One record: its bytes and its dump line, built operand by operand."""

    def __init__(self, op):
        self.data = bytes([op])
        self.words = [str(op), NAMES.get(op, "?")]

    def i16(self, v):  # signed code
        self.data += struct.pack("<h", v)
        self.words.append(str(v))
        return self

    def pos(self, v):  # coordinate or position, 0..65535
        self.data += struct.pack("<H", v)
        self.words.append(str(v))
        return self

    def i32(self, v):
        self.data += struct.pack("<i", v)
        self.words.append(str(v))
        return self

    fix = i32

    def text(self, s):
        b = s.encode("latin-1") if isinstance(s, str) else s
        self.data += b + b"\0"
        self.words.append(quoted(b))
        return self

    def font(self, code, face="Helvetica"):
        return self.pos(code).text(face)

    def line(self):
        return " ".join(self.words)


def record_samples():
    R = Record
    yield R(0)
    yield R(1)
    yield R(2)
    yield R(3)
    yield R(4).fix(62244).fix(0).fix(1638).fix(0).fix(58968).fix(3276)
    yield R(5).i16(1)
    yield R(6).pos(100).pos(65535)
    yield R(7).pos(40000).pos(2)
    yield R(8).pos(1).pos(2)
    yield R(9).i16(0)
    yield R(10).i16(0)
    yield R(13).pos(0).pos(10).pos(65535).pos(20)
    r = R(14)
    for v in (1, 2, 3, 4, 5, 6, 7, 65535):
        r.pos(v)
    yield r
    yield R(15).i16(18)
    yield R(16).i16(1).i16(0)
    yield R(17).i16(12)
    yield R(19).i16(1).i16(2).pos(32768).pos(65535).text("Hello")
    yield R(20).pos(5).pos(6)
    yield R(21).pos(768)
    yield R(24).i16(1)
    yield R(25)
    yield R(26).font(0x0012).i16(1).i16(1).i16(0).text("2").text("8")
    # A vertical axis on the whole height without a zero line, and one on
    # part of it (side -54: offset and length) with its zero line.
    yield R(27).font(0x0012).i16(2).i16(1).i16(1).text("0").text("10").text("0").text("5").text("10").i16(-1)
    yield (R(27).font(0x0012).i16(2).i16(-54).i16(3).text("-1").text("1").fix(0).fix(32767)
           .text("-1").text("0").text("1").i16(1).pos(32767))
    # A horizontal axis never carries the fixes, whatever its side.
    yield R(28).font(0x0012).i16(2).i16(1).i16(-54).i16(1).text("0").text("4").text("0").text("4").i16(0).pos(0)
    yield (R(29).font(0x0012).i16(1).i32(1).i32(4)
           .i32(0).i16(0).i32(0).i16(2).i32(4).i16(0).i16(1990).i16(1).i16(0))
    yield R(30)
    yield R(31)
    yield R(32).font(0x0118).text(b'Sales "Q1" \xe9')
    yield R(33).font(0x0212, "Times-Roman").text("")
    yield R(34).font(0x0114).text("Quarter")
    yield R(35).font(0x0114).i16(3).text("Left").text("")
    # Bars carry a baseline; symbols do not. Points: 1 and (x, y), -1 missing, 0 ends.
    yield (R(36).i16(4).i16(1).i32(3).i16(1).i32(100)
           .i16(7).i16(1).pos(10).pos(20).i16(-1).i16(1).pos(65535).pos(40000).i16(0))
    yield R(36).i16(2).i16(0).i32(1).i16(2).i16(1).i16(-1).i16(0).i16(2).i16(1).pos(0).pos(0).i16(0)
    yield (R(37).i16(2).i32(1).i32(4).i16(1).i16(1).i16(2).i32(-65536)
           .i16(1).i32(1).pos(4915).i32(4).pos(39867).i32(-1).i16(2).i32(-1))
    yield (R(38).i16(2).i32(1).i32(2).i16(4).i16(1).i16(2).i32(0).i16(3).i16(4)
           .i16(0).pos(1000).i16(1).pos(2000).i16(-1).i16(1).pos(500).i16(-1))
    yield R(39).i16(1)
    yield (R(40).font(0x000E).i16(2).i16(3).i16(1).i16(1).fix(0x10000).fix(21845)
           .i16(1).i16(2).text("X").i16(2).i16(1).text("Y two"))
    yield R(41).font(0x000E).i16(10031).pos(32768).pos(512).text("Note")
    yield R(42).font(0x0012).i16(2).i16(1).i16(1).i16(1).i16(3).i16(3).text("a").text("b").text("c")
    yield R(43).font(0x0112).i16(2).i16(2).i16(1).i16(1).i16(1).i16(2).text("r1").text("r2").text("c1")
    yield R(44).i32(0).i32(3).i32(5).i32(6).i32(-1).i32(2).i32(-1)
    yield R(45).font(0x0012).text("Source\\\\Line two")
    yield R(48)
    r = R(86)
    r.data += MAGIC[1:]
    yield r
    # Reserved and unassigned opcodes are one byte each.
    for op in (11, 12, 18, 22, 23, 46, 47, 49, 85, 87, 255):
        yield R(op)


def empty_graph():
    return MAGIC + bytes(8) + Record(0).data + Record(5).i16(0).data + Record(25).data + Record(1).data


def sales_graph():
    """GRAPH(HEADER="Sales") 1 with the key NON, ticks on, X over 1990:1-1990:4."""
    recs = [Record(0), Record(5).i16(0), Record(2),
            Record(4).fix(0x10000).fix(0).fix(0).fix(0).fix(0x10000).fix(0),
            Record(4).fix(62244).fix(0).fix(1638).fix(0).fix(58968).fix(3276),
            Record(32).font(0x0118).text("Sales"), Record(31),
            Record(40).font(0x000E).i16(1).i16(1).i16(1).i16(1).fix(0).fix(0).i16(1).i16(2).text("X"),
            Record(26).font(0x0012).i16(1).i16(1).i16(0).text("2").text("8"),
            Record(29).font(0x0012).i16(1).i32(1).i32(4)
            .i32(0).i16(0).i32(0).i16(2).i32(4).i16(0).i16(1990).i16(1).i16(0),
            Record(44).i32(-1).i32(-1)]
    axis = Record(27).font(0x0012).i16(6).i16(1).i16(1).text("2").text("8")
    for label in range(2, 9):
        axis.text(str(label))
    recs += [axis.i16(-1), Record(30), Record(39).i16(1),
             Record(37).i16(1).i32(1).i32(4).i16(1).i16(1).i16(2).i32(-65536).i16(1)
             .i32(1).pos(4915).i32(2).pos(12560).i32(3).pos(63896).i32(4).pos(39867).i32(-1),
             Record(25), Record(1)]
    data = MAGIC + bytes(8) + b"".join(r.data for r in recs)
    dump = ["graph 1 0 0"] + [r.line() for r in recs]
    return data, dump


def write(path, data):
    with open(path, "wb") as f:
        f.write(data)


def main():
    samples = list(record_samples())
    with open(os.path.join(HERE, "records.txt"), "w") as f:
        for r in samples:
            f.write("%s\t%s\n" % (r.data.hex(), r.line()))

    empty = empty_graph()
    empty_dump = ["graph 1 0 0", "0 RecordStart", "5 Orientation 0", "25 GraphEnd", "1 RecordEnd"]
    sales, sales_dump = sales_graph()
    assert len(empty) == 18 and len(sales) == 297, (len(empty), len(sales))
    two_dump = empty_dump + ["86 NextHeader", "graph 2 0 0"] + sales_dump[1:]
    # The second header's first byte is read as NextHeader.
    two = empty + sales
    for name, data, dump in (("empty", empty, empty_dump), ("sales", sales, sales_dump), ("two", two, two_dump)):
        write(os.path.join(HERE, name + ".kpx"), data)
        with open(os.path.join(HERE, name + ".dump"), "w") as f:
            f.write("\n".join(dump) + "\n")

    # Seeds: the goldens, every record sample behind a header, and damaged files.
    os.makedirs(CORPUS, exist_ok=True)
    seeds = {"empty": empty, "sales": sales, "two": two,
             "records": MAGIC + bytes(8) + b"".join(r.data for r in samples[:-12]),
             "bad_magic": b"\x57" + sales[1:],
             "header_cut": sales[:9],
             "cut_in_axis": sales[:200],
             "cut_in_series": sales[:280],
             "cut_in_text": sales[:40],
             "next_header_bad": empty[:-1] + b"\x56\x56\x00\x00" + bytes(8) + empty[12:],
             "next_header_cut": empty + MAGIC + b"\x00\x00",
             "huge_series": MAGIC + bytes(8) + Record(37).i16(32767).i32(1).i32(4).i16(1).i16(1).i16(2).i32(0).data,
             "huge_grouped": MAGIC + bytes(8) + Record(38).i16(1).i32(-2 ** 31).i32(2 ** 31 - 1).i16(4).i16(1)
             .i16(2).i32(0).i16(1).data + b"\xff\xff" * 64,
             "huge_axis": MAGIC + bytes(8) + Record(27).font(0x12).i16(32767).i16(1).i16(1).text("0").text("1").data
             + b"x\0" * 100,
             "negative_counts": MAGIC + bytes(8) + Record(40).font(0x0E).i16(-5).i16(2).i16(1).i16(1).fix(0).fix(0)
             .data + Record(42).font(0x12).i16(2).i16(1).i16(1).i16(1).i16(-3).i16(-3).data,
             "shading_open": MAGIC + bytes(8) + Record(44).i32(0).i32(5).i32(7).data,
             "scatter_open": MAGIC + bytes(8) + Record(36).i16(5).i16(1).i32(2).i16(2).i32(0).i16(1).i16(1).data}
    for name, data in seeds.items():
        write(os.path.join(CORPUS, name), data)


if __name__ == "__main__":
    main()
