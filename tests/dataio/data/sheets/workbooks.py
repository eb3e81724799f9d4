"""Lotus and Excel fixtures, called by make_sheets.py.

Good files go to the companion folders of the program tests that read them
(sheets_excel.files, sheets_lotus.files) or next to this script (files the
unit tests open); damaged ones to damaged/.
"""
import datetime
import os
import struct
import subprocess
import zlib
from fractions import Fraction

import olefile
import xlrd
import xlwt

HERE = os.path.dirname(os.path.abspath(__file__))
PROGRAMS = os.path.join(HERE, "..", "..", "..", "programs")
EXCEL = os.path.join(PROGRAMS, "sheets_excel.files")
LOTUS = os.path.join(PROGRAMS, "sheets_lotus.files")
DAMAGED = os.path.join(HERE, "damaged")


def put(folder, name, data):
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


# ---- BIFF records -------------------------------------------------------------

def rec(kind, body=b""):
    return struct.pack("<HH", kind, len(body)) + body


def bof(version_type, version_word, substream):
    return rec(version_type, struct.pack("<HH", version_word, substream) + (b"\0" * 4 if version_type == 0x0809 else b""))


EOF_ = rec(0x000A)


def number(row, col, xf, value, kind=0x0203):
    return rec(kind, struct.pack("<HHHd", row, col, xf, value))


def label8(row, col, text):
    return rec(0x0204, struct.pack("<HHHHB", row, col, 0, len(text), 0) + text.encode("latin-1"))


# ---- OLE2 containers ----------------------------------------------------------

END, FREE, FATSECT, DIFSECT = 0xFFFFFFFE, 0xFFFFFFFF, 0xFFFFFFFD, 0xFFFFFFFC


def ole2(streams, shift=9, fat_sectors=None, through_block0=False):
    """A compound document holding `streams` ((name, bytes) pairs). Streams
    under 4096 bytes go to the mini stream. `fat_sectors` forces the depot
    size (more index blocks); `through_block0` puts the first big stream's
    second block at block 0."""
    size = 1 << shift
    sectors = {}
    fat = {}
    nxt = [1 if through_block0 else 0]

    def alloc(data, order=None):
        n = max(1, -(-len(data) // size))
        ids = order or list(range(nxt[0], nxt[0] + n))
        if not order:
            nxt[0] += n
        for i, s in enumerate(ids):
            sectors[s] = data[i * size:(i + 1) * size].ljust(size, b"\0")
            fat[s] = ids[i + 1] if i + 1 < n else END
        return ids[0]

    mini = b""
    minifat = []
    entries = []  # (name, type, start, size)
    for name, data in streams:
        if len(data) < 4096:
            start = len(mini) // 64
            n = max(1, -(-len(data) // 64))
            for i in range(n):
                minifat.append(start + i + 1 if i + 1 < n else END)
            mini += data.ljust(n * 64, b"\0")
            entries.append((name, 2, start, len(data)))
        elif through_block0:
            through_block0 = False
            n = -(-len(data) // size)
            order = [nxt[0]] + [0] + list(range(nxt[0] + 1, nxt[0] + n - 1))
            nxt[0] += n - 1
            entries.append((name, 2, alloc(data, order), len(data)))
        else:
            entries.append((name, 2, alloc(data), len(data)))
    root_start = alloc(mini) if mini else END
    minifat_start = alloc(b"".join(struct.pack("<I", x) for x in minifat)) if minifat else END
    directory = b""
    all_entries = [("Root Entry", 5, root_start, len(mini))] + entries
    for i, (name, kind, start, length) in enumerate(all_entries):
        encoded = name.encode("utf-16-le") + b"\0\0"
        child = 1 if i == 0 and len(all_entries) > 1 else FREE
        right = i + 1 if 0 < i < len(all_entries) - 1 else FREE
        directory += (encoded.ljust(64, b"\0") + struct.pack("<HBB", len(encoded), kind, 1) +
                      struct.pack("<III", FREE, right, child) + b"\0" * 36 + struct.pack("<III", start, length, 0))
    directory = directory.ljust(-(-len(directory) // size) * size, b"\0")
    directory_start = alloc(directory)
    per = size // 4
    # Depot blocks cover every block, themselves and the index blocks included.
    count = fat_sectors or 1
    while True:
        extra = max(0, -(-(count - 109) // (per - 1)))
        total = nxt[0] + count + extra
        if count * per >= total:
            break
        count += 1
    fat_ids = list(range(nxt[0], nxt[0] + count))
    difat_ids = list(range(nxt[0] + count, nxt[0] + count + extra))
    for s in fat_ids:
        fat[s] = FATSECT
    for s in difat_ids:
        fat[s] = DIFSECT
    table = [fat.get(i, FREE) for i in range(count * per)]
    for k, s in enumerate(fat_ids):
        sectors[s] = b"".join(struct.pack("<I", x) for x in table[k * per:(k + 1) * per])
    rest = fat_ids[109:]
    for k, s in enumerate(difat_ids):
        chunk = rest[k * (per - 1):(k + 1) * (per - 1)]
        chunk += [FREE] * (per - 1 - len(chunk))
        link = difat_ids[k + 1] if k + 1 < len(difat_ids) else END
        sectors[s] = b"".join(struct.pack("<I", x) for x in chunk + [link])
    head_fat = (fat_ids[:109] + [FREE] * 109)[:109]
    header = (b"\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1" + b"\0" * 16 +
              struct.pack("<HHHHHH", 0x3E, 3 if shift == 9 else 4, 0xFFFE, shift, 6, 0) + b"\0" * 4 +
              struct.pack("<IIIIIIIII", len(directory) // size if shift == 12 else 0, count, directory_start, 0,
                          4096, minifat_start, len(minifat) * 4 // size + (1 if minifat else 0) if minifat else 0,
                          difat_ids[0] if difat_ids else END, len(difat_ids)) +
              b"".join(struct.pack("<I", x) for x in head_fat))
    header = header.ljust(size, b"\0")
    body = b"".join(sectors[i] for i in range(max(sectors) + 1))
    return header + body


# ---- the books ----------------------------------------------------------------

def xlwt_book():
    book = xlwt.Workbook()
    dates = xlwt.easyxf(num_format_str="dd.mm.yyyy")
    for name, scale, columns in (("Prices", 1.25, ("GOLD", "OIL")), ("Volumes", 1000, ("GOLDV", "OILV"))):
        sheet = book.add_sheet(name)
        sheet.write(0, 0, "DATE")
        for c, column in enumerate(columns):
            sheet.write(0, c + 1, column)
        for i in range(6):
            sheet.write(i + 1, 0, datetime.date(2010, i + 1, 1), dates)
            sheet.write(i + 1, 1, scale * (i + 1) + 0.01)
            if i != 2:  # a blank cell: NA
                sheet.write(i + 1, 2, scale * 10 - i * 0.5)
    book.save(os.path.join(EXCEL, "xlwt.xls"))


def gnumeric_book():
    csv = os.path.join(EXCEL, "gnumeric.csv")
    with open(csv, "w") as f:
        f.write("DATE,A,B,C\n2010/01/01,1.5,=1/0,=NA()\n2010/02/01,=B2*2,0.25,TRUE\n"
                "2010/03/01,4.5,1809,3\n2010/04/01,=A2+A4,text,5\n")
    subprocess.run(["ssconvert", "--export-type=Gnumeric_Excel:excel_biff7", csv,
                    os.path.join(EXCEL, "gnumeric.xls")], check=True, stderr=subprocess.DEVNULL)
    os.remove(csv)


def biff2_sheet():
    # Names in row 0, day counts formatted m/d/yy (format 1) in column 0.
    cells = b""
    for c, name in enumerate(("DATE", "X")):
        cells += rec(0x0004, struct.pack("<HHBBBB", 0, c, 0, 0, 0, len(name)) + name.encode())
    for i in range(3):
        cells += rec(0x0003, struct.pack("<HHBBBd", i + 1, 0, 0, 1, 0, 32874 + 7 * i))
        cells += rec(0x0002, struct.pack("<HHBBBH", i + 1, 1, 0, 0, 0, 10 * (i + 1)))
    data = (bof(0x0009, 2, 0x10) + rec(0x001E, b"\x07General") + rec(0x001E, b"\x06m/d/yy") + cells + EOF_)
    put(HERE, "biff2.xls", data)


def biff4_bundle():
    # A macro sheet first, then the worksheet; each follows a bundle header
    # holding the distance to the next header.
    def sheet(substream, name, cells):
        return rec(0x008F, struct.pack("<I", 0) + bytes([len(name)]) + name) + bof(0x0409, 0, substream) + cells + EOF_

    cells = (rec(0x041E, b"\0\0\x07General") + rec(0x041E, b"\0\0\x0amm/dd/yyyy") +
             rec(0x0443, bytes([0, 0]) + b"\0" * 10) + rec(0x0443, bytes([0, 1]) + b"\0" * 10) +
             rec(0x0204, struct.pack("<HHHH", 0, 1, 0, 1) + b"Y"))
    for i in range(4):
        cells += number(i + 1, 0, 1, 40179 + i)  # 2010-01-01 on
        cells += number(i + 1, 1, 0, 0.5 * i)
    def bundle(sheets):
        head = bof(0x0409, 0, 0x100)
        start = len(head) + 8
        parts = [sheet(kind, name, body) for kind, name, body in sheets]
        parts = [p[:4] + struct.pack("<I", len(p)) + p[8:] for p in parts]
        return head + rec(0x008E, struct.pack("<I", start)) + b"".join(parts)

    put(HERE, "biff4.xls", bundle([(0x40, b"Macro1", b""), (0x10, b"Sheet1", cells)]))
    looping = bytearray(bundle([(0x40, b"Macro1", b"")]))
    struct.pack_into("<I", looping, len(bof(0x0409, 0, 0x100)) + 8 + 4, 0)  # the sheet leads to itself
    put(DAMAGED, "bundle_loop.xls", bytes(looping))


def plain_biff8(cells, sst=b"", extra_globals=b""):
    """A BIFF8 workbook stream: globals with one BOUNDSHEET, then the sheet."""
    globals_ = bof(0x0809, 0x0600, 5) + extra_globals + sst
    sheet_record_len = 4 + 8 + 6
    sheet_start = len(globals_) + sheet_record_len + 4
    boundsheet = rec(0x0085, struct.pack("<IBBBB", sheet_start, 0, 0, 6, 0) + b"Sheet1")
    return globals_ + boundsheet + EOF_ + bof(0x0809, 0x0600, 0x10) + cells + EOF_


def containers():
    book = open(os.path.join(EXCEL, "xlwt.xls"), "rb").read()
    stream = olefile.OleFileIO(os.path.join(EXCEL, "xlwt.xls")).openstream("Workbook").read()
    put(HERE, "sector4096.xls", ole2([("Workbook", stream)], shift=12))
    big = stream + b"\0" * 0  # the stream is read up to its size
    put(HERE, "difat.xls", ole2([("Workbook", big)], fat_sectors=240))
    put(HERE, "block0.xls", ole2([("Workbook", big)], through_block0=True))
    put(HERE, "nobook.xls", ole2([("Other", b"x" * 100)]))
    return book, stream


def damaged_containers(stream):
    good = ole2([("Workbook", stream)])  # big blocks: the stream is over 4096 bytes
    small = ole2([("Workbook", stream[:3000])])
    fat0 = 512 * (1 + struct.unpack_from("<I", good, 76)[0])

    def patch(data, offset, fmt, value):
        b = bytearray(data)
        struct.pack_into(fmt, b, offset, value)
        return bytes(b)

    directory = struct.unpack_from("<I", good, 48)[0]
    entry1 = 512 * (1 + directory) + 128
    first = struct.unpack_from("<I", good, entry1 + 116)[0]
    put(DAMAGED, "fat_cycle.xls", patch(good, fat0 + 4 * (first + 2), "<I", first))
    put(DAMAGED, "directory_cycle.xls", patch(good, fat0 + 4 * directory, "<I", directory))
    put(DAMAGED, "difat_cycle.xls", patch(patch(patch(good, 68, "<I", 0), 72, "<I", 5), 44, "<I", 112))
    put(DAMAGED, "fat_count.xls", patch(good, 44, "<I", 0x80000000))
    put(DAMAGED, "shift30.xls", patch(good, 30, "<H", 30))
    put(DAMAGED, "name200.xls", patch(good, entry1 + 64, "<H", 200))
    put(DAMAGED, "cut_stream.xls", good[:len(good) - 1024])
    put(DAMAGED, "stream_size.xls", patch(good, entry1 + 120, "<I", len(stream) + 100000))
    minifat = struct.unpack_from("<I", small, 60)[0]
    sdir = struct.unpack_from("<I", small, 48)[0]
    sfirst = struct.unpack_from("<I", small, 512 * (1 + sdir) + 128 + 116)[0]
    put(DAMAGED, "minifat_cycle.xls", patch(small, 512 * (1 + minifat) + 4 * (sfirst + 3), "<I", sfirst))


def damaged_biff():
    sst = rec(0x00FC, struct.pack("<II", 2, 2) + struct.pack("<HB", 1, 0) + b"A")  # two strings promised, one given
    cells = rec(0x00FD, struct.pack("<HHHI", 0, 0, 0, 0))
    put(DAMAGED, "sst_past.xls", plain_biff8(cells, sst))
    sst = rec(0x00FC, struct.pack("<II", 1, 1) + struct.pack("<HB", 1, 0) + b"A")
    put(DAMAGED, "labelsst_past.xls", plain_biff8(rec(0x00FD, struct.pack("<HHHI", 0, 0, 0, 5)), sst))
    mulrk = rec(0x00BD, struct.pack("<HHHIHI", 0, 0, 0, 6, 0, 10) + b"\0")  # 6 x 2 + 1 after the head
    put(DAMAGED, "odd_mulrk.xls", plain_biff8(mulrk))
    data = bytearray(plain_biff8(number(0, 0, 0, 1.0)))
    struct.pack_into("<H", data, len(data) - 4 - 18 + 2, 4000)  # the NUMBER's length past the stream
    put(DAMAGED, "record_past.xls", bytes(data))
    data = bytearray(plain_biff8(number(0, 0, 0, 1.0)))
    struct.pack_into("<I", data, data.index(b"\x85\x00") + 4, 0)  # the sheet is the globals
    put(DAMAGED, "boundsheet_loop.xls", bytes(data))
    put(DAMAGED, "notexcel.xls", b"Name,Value\n1,2\n")


# ---- Lotus --------------------------------------------------------------------

def wk1_label(row, col, text, prefix="'"):
    body = struct.pack("<BHH", 0xF5, col, row) + (prefix + text).encode() + b"\0"
    return struct.pack("<HH", 15, len(body)) + body


def wk1_number(row, col, value, fmt=0x02):
    return struct.pack("<HHBHHd", 14, 13, fmt, col, row, value)


def wk1_file(skips=0):
    cells = b""
    for t in range(skips):
        cells += wk1_label(t, 0, "Title line %d" % (t + 1))
    top = skips
    cells += wk1_label(top, 1, "GDP", "^") + wk1_label(top, 2, "CPI", '"')
    for i in range(4):
        cells += wk1_number(top + 1 + i, 0, [32874, 32905, 32933, 32964][i], 0x72)
        cells += wk1_number(top + 1 + i, 1, 100.5 + i)
        if i != 2:  # a gap: NA
            cells += struct.pack("<HHBHHh", 13, 7, 0xFF, 2, top + 1 + i, 10 * i - 5)
    return struct.pack("<HHH", 0, 2, 0x0406) + cells + struct.pack("<HH", 1, 0)


def extended(value):
    """The 80-bit extended value nearest to the decimal text `value`."""
    f = Fraction(value)
    if f == 0:
        return b"\0" * 10
    sign = 0x8000 if f < 0 else 0
    f = abs(f)
    e = 0
    while f >= 2:
        f /= 2
        e += 1
    while f < 1:
        f *= 2
        e -= 1
    m = round(f * 2 ** 63)
    if m == 2 ** 64:
        m //= 2
        e += 1
    return struct.pack("<QH", m, sign | (e + 16383))


def wk3_file(second_sheet=True):
    def r(kind, body):
        return struct.pack("<HH", kind, len(body)) + body

    def at(row, col, sheet=0):
        return struct.pack("<HBB", row, sheet, col)

    out = r(0, struct.pack("<H", 0x1000) + b"\0" * 24)
    # Column 0 formatted as dates (type 7 code 2), date row 1.
    out += r(19, struct.pack("<BBH", 0, 0, 1) + bytes([0x72, 0, 0, 0]) + bytes([0x02, 0, 0, 0x80]) + bytes([3]))
    out += r(22, at(0, 1) + b"'TENTH\0") + r(22, at(0, 2) + b"^SMALL\0")
    values = ["0.1", "-2.5", "1e300", "0.3"]
    smalls = [(3, 0), (3, 1), (3, 2), (3, 3), (3, 4), (3, 5), (3, 6), (3, 7)]
    for i in range(8):
        out += r(23, at(i + 1, 0) + extended(32874 + i))
        if i < len(values):
            out += r(23, at(i + 1, 1) + extended(values[i]))
        else:
            out += r(23, at(i + 1, 1) + struct.pack("<QH", 0, 0xFFFF))  # missing
        n, k = smalls[i]
        out += r(24, at(i + 1, 2) + struct.pack("<h", (n << 4) | (k << 1) | 1))
    out += r(22, at(0, 3) + b"'INT\0") + r(24, at(1, 3) + struct.pack("<h", -7 << 1))  # a plain integer
    if second_sheet:
        out += r(23, at(0, 0, 1) + extended("99"))
    return out + r(1, b"")


def lotus():
    put(LOTUS, "dated.wk1", wk1_file())
    put(LOTUS, "titled.wk1", wk1_file(2))
    put(LOTUS, "values.wk3", wk3_file())
    good = wk1_file()
    cut = bytearray(good)
    struct.pack_into("<H", cut, 6 + 2, 4000)
    put(DAMAGED, "record_past.wk1", bytes(cut))
    nozero = struct.pack("<HHH", 0, 2, 0x0406) + struct.pack("<HHBHH", 15, 8, 0xF5, 0, 0) + b"'ABC"
    put(DAMAGED, "label_nozero.wk1", nozero + struct.pack("<HH", 1, 0))
    put(DAMAGED, "notlotus.wk1", b"\x09\x08\x04\x00\x00\x06\x10\x00")
    put(DAMAGED, "nocells.wk1", struct.pack("<HHH", 0, 2, 0x0406) + struct.pack("<HH", 1, 0))


def write_all():
    os.makedirs(EXCEL, exist_ok=True)
    xlwt_book()
    gnumeric_book()
    biff2_sheet()
    biff4_bundle()
    _, stream = containers()
    damaged_containers(stream)
    damaged_biff()
    lotus()


def readings(out):
    for name in ("xlwt.xls", "gnumeric.xls"):
        book = xlrd.open_workbook(os.path.join(EXCEL, name))
        out.write("xlrd %s, %s (datemode %d):\n" % (xlrd.__VERSION__, name, book.datemode))
        for sheet in book.sheets():
            out.write("sheet %s\n" % sheet.name)
            for r in range(sheet.nrows):
                out.write("%r\n" % [(c.ctype, c.value) for c in sheet.row(r)])
    out.write("olefile %s streams (size, crc32):\n" % olefile.__version__)
    for folder, name, stream in ((HERE, "sector4096.xls", "Workbook"), (HERE, "difat.xls", "Workbook"),
                                 (HERE, "block0.xls", "Workbook"), (EXCEL, "gnumeric.xls", "Book")):
        ole = olefile.OleFileIO(os.path.join(folder, name))
        data = ole.openstream(stream).read()
        out.write("%s sector %d, %d depot blocks: %d 0x%08x\n" %
                  (name, ole.sectorsize, ole.num_fat_sectors, len(data), zlib.crc32(data)))
    # What COPY wrote (the goldens' expected files), as other programs read
    # it; the Excel files COPY writes are checked by check_written.py.
    for folder, name in ((LOTUS, "dated.wk1"), (LOTUS, "titled.wk1"), (EXCEL, "gnumeric.xls"),
                         (os.path.join(PROGRAMS, "sheets_lotus.expect"), "out.wk1"),
                         (os.path.join(PROGRAMS, "sheets_difdbf.expect"), "out.dif")):
        text = subprocess.run(["ssconvert", "--export-type=Gnumeric_stf:stf_csv", os.path.join(folder, name),
                               "fd://1"], check=True, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL).stdout
        out.write("ssconvert %s:\n%s" % (name, text.decode()))
