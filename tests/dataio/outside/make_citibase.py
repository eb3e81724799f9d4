#!/usr/bin/env python3
"""Writes the Citibase data sets of the program goldens from record tables.

Run from the top of the tree: python3 tests/dataio/outside/make_citibase.py
Each key file gets a text key (name, record), an index of 84-byte records
(frequency code, start, end as (year-1900)*100+period, first value position
counted from 1, 72-byte description) and a data file of little-endian
4-byte floats. Prints the sum of each series' float values as doubles.
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
PROGRAMS = os.path.join(HERE, "..", "..", "programs")


def write_set(folder, base, series):
    """series: list of (key name, record or None, code, start, end, values, description, position)."""
    os.makedirs(folder, exist_ok=True)
    keys, index, data = [], [], []
    for name, record, code, start, end, values, desc, position in series:
        if record is None:
            record = len(index) + 1
        keys.append("%s %d\n" % (name, record))
        if record != len(index) + 1:
            continue  # a key that points at no record of its own
        pos = len(data) + 1 if position is None else position
        rec = struct.pack("<BxHHxxI72s", code, start, end, pos, desc.encode().ljust(72, b" "))
        assert len(rec) == 84
        index.append(rec)
        data.extend(values)
        total = sum(struct.unpack("<f", struct.pack("<f", v))[0] for v in values)
        print("%s/%s %s: %d values, sum %.17g" % (os.path.basename(folder), base, name, len(values), total))
    with open(os.path.join(folder, base + ".KEY"), "w", newline="\n") as f:
        f.writelines(keys)
    with open(os.path.join(folder, base + ".IND"), "wb") as f:
        f.write(b"".join(index))
    with open(os.path.join(folder, base + ".DB"), "wb") as f:
        f.write(struct.pack("<%df" % len(data), *data))


def main():
    one = os.path.join(PROGRAMS, "data_citibase.files")
    gnp = [2500.0 + 12.3 * i for i in range(124)]  # not exact in 4 bytes
    write_set(one, "citi", [
        ("gnp", None, 4, 6001, 9004, gnp, "GROSS NATIONAL PRODUCT (BIL 82$,SAAR)", None),
        ("IP", None, 3, 8911, 9002, [101.25, 101.5, 102.75, 103.0], "INDUSTRIAL PRODUCTION", None),
        ("Pop", None, 5, 8800, 8900, [245.1, 247.3], "ANNUAL, PERIOD 0", None),
        ("freq7", None, 7, 8001, 8004, [1.0, 2.0, 3.0, 4.0], "FREQUENCY CODE 7", None),
        ("backward", None, 4, 9004, 9001, [1.0], "END BEFORE START", None),
        ("pastend", None, 4, 9001, 9004, [1.0], "VALUES PAST THE END", 100000),
        ("zero", 0, 4, 0, 0, [], "", None),
        ("farrec", 999, 4, 0, 0, [], "", None),
        ("averyverylongname", None, 5, 8800, 8900, [7.0, 8.0], "KEY NAME OF 17 CHARACTERS", None),
        ("notnumbers", None, 5, 8800, 9000, [1.0, float("nan"), float("inf")], "NAN AND INFINITY", None),
    ])
    with open(os.path.join(one, "citi.dir"), "w", newline="\n") as f:
        f.write("ZZZZZZZZZZZZZ\n")
    two = os.path.join(PROGRAMS, "data_citibase_disks.files")
    write_set(two, "CITI1", [
        ("cpi", None, 5, 8701, 8901, [118.3, 124.0, 130.7], "CONSUMER PRICES", None),
        ("ur", None, 5, 8800, 8802, [-1.0, -1.0, -1.0], "WRONG FILE: NOT READ", None),
    ])
    write_set(two, "CITI2", [
        ("ur", None, 5, 8701, 8901, [5.5, 5.25, 5.5], "UNEMPLOYMENT RATE", None),
        ("wage", None, 5, 8701, 8901, [9.25, 9.5, 9.75], "HOURLY WAGE", None),
    ])
    with open(os.path.join(two, "CITI.DIR"), "w", newline="\n") as f:
        f.write("M\nZZZZZZ\n")


if __name__ == "__main__":
    main()


def write_seeds():
    """Seeds of fuzz/citibase_fuzzer: a calendar byte, then the four files
    joined with "@@"; the damaged ones cut, empty or point past the files."""
    one = os.path.join(PROGRAMS, "data_citibase.files")
    read = lambda n: open(os.path.join(one, n), "rb").read()
    d, k, i, b = read("citi.dir"), read("citi.KEY"), read("citi.IND"), read("citi.DB")
    seeds = {
        "whole": b"0" + b"@@".join([d, k, i, b]),
        "monthly": b"1" + b"@@".join([d, k, i, b]),
        "index_cut": b"0" + b"@@".join([d, k, i[:100], b]),
        "data_cut": b"0" + b"@@".join([d, k, i, b[:17]]),
        "no_dir": b"2" + b"@@".join([b"", k, i, b]),
        "two_files": b"0" + b"@@".join([b"M\nZZZZ\n", k, i, b]),
        "huge_record": b"0" + b"@@".join([d, b"gnp 65535\nip 4294967296\n", i, b]),
        "long_line": b"3" + b"@@".join([b"Z" * 300 + b"\n", k, i, b]),
    }
    corpus = os.path.join(HERE, "..", "..", "..", "fuzz", "corpus", "citibase")
    os.makedirs(corpus, exist_ok=True)
    for name, data in seeds.items():
        with open(os.path.join(corpus, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    write_seeds()
