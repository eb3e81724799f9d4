#!/usr/bin/python3
"""Writes the spreadsheet and table fixtures of the DIF, dBase, Lotus and
Excel readers.

Writers: python3-dbf 0.96 (a dBase III table), python3-xlwt 1.3.0 (a BIFF8
book in an OLE2 container), gnumeric 1.12.55 ssconvert (a DIF file and a
BIFF7 "Book" stream), and struct for what no Debian tool writes: WK1, WK3,
BIFF2, a BIFF4 bundle, containers of unusual shapes, and the damaged files.
Checked with python3-dbfread 2.0.7, python3-xlrd 1.2.0, python3-olefile 0.46
and ssconvert; their readings are printed and kept in readings.txt.
Good files go to the companion folder of the program test that reads them,
damaged ones to damaged/ (read by the unit tests).
Run: /usr/bin/python3 make_sheets.py
"""
import datetime
import os
import struct
import subprocess

import dbf
import dbfread

import workbooks

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "..", "..", "programs", "sheets_difdbf.files")


DAMAGED = os.path.join(HERE, "damaged")


def path(name):
    return os.path.join(OUT, name)


def damaged(name):
    return os.path.join(DAMAGED, name)


def monthly_dbf():
    # A D first field holding the first day of six months, two numbers, a blank.
    name = path("monthly.dbf")
    table = dbf.Table(name, "DAY D; PRICE N(12,4); VOLUME N(10,0)", codepage="cp1252")
    table.open(dbf.READ_WRITE)
    prices = [1.25, 1.5, 2.75, None, 3.0625, 100.5]
    for i, price in enumerate(prices):
        table.append((datetime.date(2010, i + 1, 1), price, 1000 + i))
    table.close()


def gnumeric_dif():
    csv = path("gnumeric.csv")
    with open(csv, "w") as f:
        f.write("GDP,CPI\n1.5,100\n2.25,\n-3,102.5\n")
    subprocess.run(["ssconvert", "--export-type=Gnumeric_dif:dif", csv, path("gnumeric.dif")], check=True,
                   stderr=subprocess.DEVNULL)
    os.remove(csv)


def dif(lines):
    return "".join(line + "\n" for line in lines).encode()


HEADER = ['TABLE', '0,1', '""', 'VECTORS', '0,2', '""', 'TUPLES', '0,4', '""', 'DATA', '0,0', '""']


def tuple_(*items):
    out = ['-1,0', 'BOT']
    for item in items:
        if isinstance(item, str):
            out += ['1,0', '"%s"' % item]
        else:
            out += ['0,%r' % item, 'V']
    return out


def hand_dif():
    body = tuple_("A", "B") + tuple_(1.0, 2.0) + tuple_(3.0) + tuple_(5.0, 6.0) + ['-1,0', 'EOD']
    open(path("short.dif"), "wb").write(dif(HEADER + body))
    open(damaged("notable.dif"), "wb").write(dif(['VECTORS'] + HEADER[1:] + body))
    open(damaged("type5.dif"), "wb").write(dif(HEADER + tuple_("A", "B") + ['-1,0', 'BOT', '5,0', '"x"']))
    zero = list(HEADER)
    zero[7] = '0,0'
    open(damaged("tuples0.dif"), "wb").write(dif(zero + body))
    open(damaged("eof_header.dif"), "wb").write(dif(HEADER[:7]))
    open(damaged("eof_tuple.dif"), "wb").write(dif(HEADER + tuple_("A", "B") + tuple_(1.0, 2.0) + ['-1,0', 'BOT', '0,7']))
    # A header that claims far more columns than the tuples hold.
    wide = list(HEADER)
    wide[4] = '0,65000'
    wide[7] = '0,1'
    open(path("wide.dif"), "wb").write(dif(wide + tuple_("X", 1.0, 2.0) + ['-1,0', 'EOD']))


def damaged_dbf():
    good = open(path("monthly.dbf"), "rb").read()
    open(damaged("notdbf.dbf"), "wb").write(b"This is no dBase table at all, just text.\n")
    open(damaged("short.dbf"), "wb").write(good[:10])
    b = bytearray(good)
    struct.pack_into("<H", b, 8, len(good) + 100)  # header past the file
    open(damaged("header_past.dbf"), "wb").write(b)
    b = bytearray(good)
    struct.pack_into("<I", b, 4, 1000000)  # records past the file
    open(damaged("records_past.dbf"), "wb").write(b)
    b = bytearray(good)
    struct.pack_into("<H", b, 10, struct.unpack_from("<H", good, 10)[0] + 3)  # lengths do not sum
    open(damaged("lengths.dbf"), "wb").write(b)


def readings():
    with open(os.path.join(HERE, "readings.txt"), "w") as out:
        out.write("dbfread %s, monthly.dbf:\n" % dbfread.__version__)
        for record in dbfread.DBF(path("monthly.dbf")):
            out.write("%s\n" % dict(record))
        out.write("gnumeric.dif:\n")
        out.write(open(path("gnumeric.dif")).read())
        workbooks.readings(out)


monthly_dbf()
gnumeric_dif()
hand_dif()
damaged_dbf()
workbooks.write_all()
readings()
