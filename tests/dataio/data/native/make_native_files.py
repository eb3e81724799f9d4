#!/usr/bin/python3
"""Writes the native data-file fixtures straight from the record layouts
(256-byte little-endian records), independently of the C++ writer.

    /usr/bin/python3 make_native_files.py      # in this folder

sample_v4.mol, sample_v3.mol   files to read back
expected_reuse_v4.mol          three series appended, the middle one deleted,
                               a fourth appended: the bytes the writer must give
expected_v3.mol                four series written to a new version-3 file
corpus/*.mol                   one damaged file per fault

and the data files of the program goldens in tests/programs.
"""
import datetime
import os
import struct

REC = 256
HERE = os.path.dirname(os.path.abspath(__file__))


def day_number(y, m, d):
    return datetime.date(y, m, d).toordinal()  # 1 January of year 1 = 1


# ---- version 4 -------------------------------------------------------------
def header4(series, in_use, first, free, last):
    r = bytearray(REC)
    r[0:4] = b"MOL4"
    struct.pack_into("<i", r, 6, series)
    struct.pack_into("<i", r, 22, in_use)
    struct.pack_into("<iii", r, 30, first, free, last)
    return r


def cal(base=1, structure=0, per=0, kind=0, count=1, digits=0, y=1, p=0, d=0):
    return (base, structure, per, kind, count, digits, y, p, d)


def entry4(prev, nxt, first_block, name, calendar, obs, comments=()):
    r = bytearray(REC)
    struct.pack_into("<ii", r, 0, prev, nxt)
    struct.pack_into("<i", r, 12, first_block)
    r[16:32] = name.upper().ljust(16).encode()
    struct.pack_into("<ihihihhhh", r, 32, *calendar)
    struct.pack_into("<i", r, 56, obs)
    struct.pack_into("<h", r, 68, len(comments))
    r[70:86] = b" " * 16
    lines = list(comments) + [None] * (2 - len(comments))
    for i, line in enumerate(lines):
        at = 86 + 80 * i
        r[at:at + 80] = b" " * 80 if line is None else line.encode()[:79].ljust(80, b"\0")
    return r


def block4(prev, nxt, values):
    r = bytearray(REC)
    struct.pack_into("<ii", r, 0, prev, nxt)
    for i, v in enumerate(values):
        struct.pack_into("<d", r, 8 + 8 * i, v)
    return r


# ---- version 3 -------------------------------------------------------------
def header3(series, in_use, first, free, last):
    r = bytearray(REC)
    r[0:4] = b"MOLS"
    struct.pack_into("<h", r, 6, in_use)
    struct.pack_into("<h", r, 10, series)
    struct.pack_into("<hhh", r, 18, first, free, last)
    return r


def entry3(prev, nxt, first_block, name, legacy, ftype, count, start, end, obs, comments=()):
    r = bytearray(REC)
    struct.pack_into("<hh", r, 0, prev, nxt)
    struct.pack_into("<h", r, 8, first_block)
    r[10:18] = name.upper()[:8].ljust(8).encode()
    struct.pack_into("<hhh", r, 18, legacy, ftype, count)
    struct.pack_into("<hhh", r, 24, *start)
    struct.pack_into("<hhh", r, 30, *end)
    struct.pack_into("<hh", r, 36, obs, len(comments))
    r[40:48] = b" " * 8
    lines = list(comments) + [None] * (2 - len(comments))
    for i, line in enumerate(lines):
        at = 48 + 80 * i
        r[at:at + 80] = b" " * 80 if line is None else line.encode()[:79].ljust(80, b"\0")
    return r


def block3(prev, nxt, values):
    r = bytearray(REC)
    struct.pack_into("<hh", r, 0, prev, nxt)
    for i, v in enumerate(values):
        struct.pack_into("<d", r, 8 + 8 * i, v)
    return r


def chunks(values):
    return [values[i:i + 31] for i in range(0, len(values), 31)]


def series_values(seed, n):
    return [seed + 0.25 * i for i in range(n)]


def write(path, records):
    with open(os.path.join(HERE, path), "wb") as f:
        for r in records:
            assert len(r) == REC
            f.write(bytes(r))


# ---- files to read ------------------------------------------------------------
def sample_v4():
    gdp = series_values(100.0, 5)
    daily = series_values(1.0, 40)
    und = series_values(-3.0, 3)
    quarterly = cal(base=0, kind=2, count=4, y=1990, p=1)
    five_day = cal(base=day_number(2000, 1, 3), kind=3, count=5, y=2000, p=1, d=3)
    # Undated with a stray count and start: read back as count 1, start 1.
    odd_undated = cal(base=1, kind=0, count=9, y=77, p=4, d=2)
    recs = [None] * 9
    recs[0] = header4(3, 9, 2, 9, 7)
    recs[1] = entry4(0, 4, 3, "GDP", quarterly, 5, ["Gross domestic product", "Chained dollars"])
    recs[2] = block4(0, 0, gdp)
    recs[3] = entry4(2, 7, 5, "DAILY5", five_day, 40)
    recs[4] = block4(0, 6, daily[:31])
    recs[5] = block4(5, 0, daily[31:])
    recs[6] = entry4(4, 0, 8, "UND", odd_undated, 3)
    recs[7] = block4(0, 0, und)
    recs[8] = block4(0, 0, [9.0] * 31)  # a free record
    write("sample_v4.mol", recs)


def sample_v3():
    # (name, legacy, type, count, start, values)
    specs = [
        ("UNDATED1", 1, 1, 0, (1, 0, 0), series_values(1.0, 3)),
        ("MONTHLY", 3, 2, 12, (1985, 3, 0), series_values(10.0, 14)),
        ("DAYS5", 5, 3, 5, (1999, 12, 31), series_values(20.0, 6)),
        ("WEEKLY", 6, 3, 1, (2001, 1, 1), series_values(30.0, 4)),
        ("DAYS7", 7, 3, 7, (2001, 1, 1), series_values(40.0, 33)),
        ("PANEL", 0, 4, 12, (0, 0, 0), series_values(50.0, 24)),
    ]
    recs = [None]
    entries = []
    for spec in specs:
        entry_at = len(recs) + 1
        recs.append(None)
        blocks = chunks(spec[5])
        first = len(recs) + 1 if blocks else 0
        for i, b in enumerate(blocks):
            me = len(recs) + 1
            recs.append(block3(me - 1 if i else 0, me + 1 if i + 1 < len(blocks) else 0, b))
        entries.append((entry_at, first, spec))
    for k, (at, first, spec) in enumerate(entries):
        prev = entries[k - 1][0] if k else 0
        nxt = entries[k + 1][0] if k + 1 < len(entries) else 0
        name, legacy, ftype, count, start, values = spec
        comments = ["Three-letter comment"] if name == "MONTHLY" else ()
        recs[at - 1] = entry3(prev, nxt, first, name, legacy, ftype, count, start, (0, 0, 0), len(values), comments)
    recs[0] = header3(len(entries), len(recs), entries[0][0], 0, entries[-1][0])
    write("sample_v3.mol", recs)


def v3_odd_days():
    """Type 3 with counts 6 and 2: read as every day and every 3 days,
    calendars that version 3 would otherwise write differently or not at all."""
    recs = [header3(2, 5, 2, 0, 4),
            entry3(0, 4, 3, "DAYS6", 6, 3, 6, (2001, 1, 1), (0, 0, 0), 2),
            block3(0, 0, [1.0, 2.0]),
            entry3(2, 0, 5, "DAYS3", 6, 3, 2, (2001, 1, 1), (0, 0, 0), 2),
            block3(0, 0, [3.0, 4.0])]
    write("v3_odd_days.mol", recs)


# ---- bytes the writer must give ---------------------------------------------------
def expected_reuse_v4():
    annual = cal(base=0, kind=2, count=1, y=2000, p=1)
    a, c, d = (series_values(s, 40) for s in (1.0, 3.0, 4.0))
    recs = [None] * 10
    recs[0] = header4(3, 10, 2, 0, 5)
    recs[1] = entry4(0, 8, 3, "A", annual, 40)
    recs[2], recs[3] = block4(0, 4, a[:31]), block4(3, 0, a[31:])
    recs[4] = entry4(8, 0, 6, "D", annual, 40)
    recs[5], recs[6] = block4(0, 7, d[:31]), block4(6, 0, d[31:])
    recs[7] = entry4(2, 5, 9, "C", annual, 40)
    recs[8], recs[9] = block4(0, 10, c[:31]), block4(9, 0, c[31:])
    write("expected_reuse_v4.mol", recs)


def expected_v3():
    # Monthly 1990:1, 14 values: ends 1991:2 (day 1). A panel of 4 periods
    # an individual, 10 values: ends at individual 3, period 2. Undated, 3
    # values: year 3. Annual 1950, 40 values: 1989:1.
    monthly = series_values(1.0, 14)
    panel = series_values(2.0, 10)
    undated = series_values(3.0, 3)
    annual = series_values(4.0, 40)
    recs = [None] * 10
    recs[0] = header3(4, 10, 2, 0, 8)
    recs[1] = entry3(0, 4, 3, "CONSUMPT", 3, 2, 12, (1990, 1, 0), (1991, 2, 1), 14)
    recs[2] = block3(0, 0, monthly)
    recs[3] = entry3(2, 6, 5, "PANELSER", 0, 4, 4, (1, 0, 0), (2, 0, 0), 10)
    recs[4] = block3(0, 0, panel)
    recs[5] = entry3(4, 8, 7, "UNDATED", 1, 1, 0, (1, 0, 0), (3, 0, 0), 3)
    recs[6] = block3(0, 0, undated)
    recs[7] = entry3(6, 0, 9, "ANNUAL", 4, 2, 1, (1950, 1, 0), (1989, 1, 1), 40)
    recs[8], recs[9] = block3(0, 10, annual[:31]), block3(9, 0, annual[31:])
    write("expected_v3.mol", recs)


# ---- the corpus -------------------------------------------------------------------
def corpus_base():
    """Header, A (entry 2, blocks 3-4, 40 values), B (entry 5, block 6, 5
    values), one free record 7."""
    annual = cal(base=0, kind=2, count=1, y=2000, p=1)
    a = series_values(1.0, 40)
    recs = [None] * 7
    recs[0] = header4(2, 7, 2, 7, 5)
    recs[1] = entry4(0, 5, 3, "A", annual, 40)
    recs[2], recs[3] = block4(0, 4, a[:31]), block4(3, 0, a[31:])
    recs[4] = entry4(2, 0, 6, "B", annual, 5)
    recs[5] = block4(0, 0, series_values(2.0, 5))
    recs[6] = block4(0, 0, [0.0] * 31)
    return recs


def corpus_file(name, change):
    recs = [bytearray(r) for r in corpus_base()]
    data = change(recs)
    if not isinstance(data, bytes):
        data = b"".join(bytes(r) for r in recs)
    with open(os.path.join(HERE, "corpus", name), "wb") as f:
        f.write(data)


def put32(recs, record, offset, value):
    struct.pack_into("<i", recs[record - 1], offset, value)


def put16(recs, record, offset, value):
    struct.pack_into("<h", recs[record - 1], offset, value)


def corpus():
    def whole(recs):
        return b"".join(bytes(r) for r in recs)

    faults = {
        "wrong_magic.mol": lambda r: r[0].__setitem__(slice(0, 3), b"MOX"),
        "version_5.mol": lambda r: r[0].__setitem__(3, ord("5")),
        "short_header.mol": lambda r: whole(r)[:100],
        "in_use_zero.mol": lambda r: put32(r, 1, 22, 0),
        "in_use_past_file.mol": lambda r: put32(r, 1, 22, 20),
        "first_is_record_1.mol": lambda r: put32(r, 1, 30, 1),
        "last_past_in_use.mol": lambda r: put32(r, 1, 38, 8),
        "free_is_record_1.mol": lambda r: put32(r, 1, 34, 1),
        "free_past_in_use.mol": lambda r: put32(r, 1, 34, 99),
        "directory_cycle.mol": lambda r: put32(r, 5, 4, 2),
        "directory_self_link.mol": lambda r: put32(r, 2, 4, 2),
        # A holds 93 values, so reading them follows block 4 back to block 3.
        "block_chain_cycle.mol": lambda r: (put32(r, 2, 56, 93), put32(r, 4, 4, 3)),
        "free_chain_cycle.mol": lambda r: put32(r, 7, 4, 7),
        "comment_count_7.mol": lambda r: struct.pack_into("<h", r[1], 68, 7),
        "observations_negative.mol": lambda r: put32(r, 5, 56, -5),
        "observations_huge.mol": lambda r: put32(r, 5, 56, 10**9),
        "chain_shorter_than_count.mol": lambda r: put32(r, 2, 56, 72),
        "block_link_past_in_use.mol": lambda r: put32(r, 3, 4, 50),
        "entry_link_to_header.mol": lambda r: put32(r, 2, 4, 1),
        "truncated.mol": lambda r: whole(r)[:6 * REC + 100],
        "series_count_wrong.mol": lambda r: put32(r, 1, 6, 3),
        "back_link_wrong.mol": lambda r: put32(r, 5, 0, 0),
        "record_on_two_chains.mol": lambda r: put32(r, 1, 34, 6),
        # A's second block links back to no block: found by the whole-file check.
        "block_back_link_wrong.mol": lambda r: put32(r, 4, 0, -253),
        # Every 16,711,681 days from 1 January 2000: no series has that calendar.
        "every_n_days_huge.mol": lambda r: (put16(r, 2, 42, 4), put32(r, 2, 44, 16711681),
                                            put32(r, 2, 32, 730120)),
    }
    for name, change in faults.items():
        corpus_file(name, change)

    # Version 3: an entry of type 3 with count 0 (no calendar: read undated
    # with a warning), and a link that is negative once sign-extended.
    def v3_file(name, ftype, count, next_link):
        recs = [header3(1, 3, 2, 0, 2),
                entry3(0, next_link, 3, "DAYS", 6, ftype, count, (2001, 1, 1), (0, 0, 0), 3),
                block3(0, 0, [1.0, 2.0, 3.0])]
        write(os.path.join("corpus", name), recs)

    v3_file("v3_type3_count0.mol", 3, 0, 0)
    v3_file("v3_type9.mol", 9, 1, 0)
    v3_file("v3_negative_link.mol", 2, 12, -1)

    # Version 3 with a free record and a series of two blocks (records 3 and
    # 4) whose second block's back link has its high byte flipped (byte 769:
    # 3 becomes -253).
    values = series_values(1.0, 40)
    recs = [header3(1, 6, 2, 6, 2),
            entry3(0, 0, 3, "TWO", 3, 2, 12, (1990, 1, 0), (1993, 4, 0), 40),
            block3(0, 4, values[:31]),
            block3(3, 0, values[31:]),
            block3(0, 0, []),
            block3(0, 5, [])]
    recs[3][1] ^= 0xFF
    write(os.path.join("corpus", "v3_block_back_link.mol"), recs)


def program_files():
    import shutil
    programs = os.path.join(HERE, "..", "..", "..", "programs")
    copies = {
        "env_mol.files/three.mol": "sample_v4.mol",
        "dedit_new_quit.files/old.mol": "sample_v4.mol",
        "dedit_new_quit.expect/old.mol": "sample_v4.mol",
        "dedit_damaged.files/loop.mol": "corpus/directory_cycle.mol",
    }
    for target, source in copies.items():
        path = os.path.join(programs, target)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        shutil.copyfile(os.path.join(HERE, source), path)
    # Files created by a save with no series: the header alone.
    made = {
        "dedit_missing_yes.expect/missing.mol": [header4(0, 1, 0, 0, 0)],
        "dedit_missing_yes.expect/new3.mol": [header3(0, 1, 0, 0, 0)],
        "env_mol_answers.expect/fresh.mol": [header4(0, 1, 0, 0, 0)],
    }
    for target, records in made.items():
        path = os.path.join(programs, target)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        write(path, records)


if __name__ == "__main__":
    sample_v4()
    sample_v3()
    v3_odd_days()
    expected_reuse_v4()
    expected_v3()
    corpus()
    program_files()
