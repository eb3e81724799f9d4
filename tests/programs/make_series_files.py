"""Writes the expected PORTABLE and BINARY files of portable_series and
binary_series, and the BINARY inputs of binary_series, from the layouts
alone (numpy for the bytes)."""
import os

import numpy as np

here = os.path.dirname(os.path.abspath(__file__))


def portable(name, calendar_line, comments, first_label, slots, values, labels):
    """One series: the head, then rows of four values in ' %15.8f'."""
    text = "\n\n\n %s\n %s\n" % (name, calendar_line)
    text += "".join(" %s\n" % c for c in comments)
    text += "\n" + "=" * 79
    row = [first_label, " " * (16 * slots)]
    count = slots
    for v in values:
        if count == 4:
            text += "\n%10s" % row[0] + "".join(row[1:])
            row = [labels.pop(0)]
            count = 0
        row.append(" %15.8f" % v)
        count += 1
    text += "\n%10s" % row[0] + "".join(row[1:]) + "\n"
    return text


def write(folder, name, data, mode="w"):
    os.makedirs(os.path.join(here, folder), exist_ok=True)
    with open(os.path.join(here, folder, name), mode, newline="" if mode == "w" else None) as f:
        f.write(data)


gdp = portable("GDP", "Quarterly Data From 1990:03 To 1991:02", ["Real output, chained", "Seasonally adjusted"],
               "1990:01", 2, [101.25, 102.5, 103.75, 105.0], ["1991:01"])
for copy in ("gdp.por", "gdp2.por", "gdp3.por"):
    write("portable_series.expect", copy, gdp)
# The same file with CR LF line ends.
write("portable_series.files", "gdpcrlf.por", gdp.replace("\n", "\r\n"))

a = np.arange(1, 11, dtype=float)
b = 100 + a / 8
b[2] = np.nan  # replaced by the missing-value pattern below
na = bytes.fromhex("000000000000f8ff")


def with_na(values):
    out = bytearray(values.astype("<f8").tobytes())
    for k, v in enumerate(values):
        if np.isnan(v):
            out[8 * k:8 * k + 8] = na
    return bytes(out)


write("binary_series.expect", "byvar.bin", with_na(np.concatenate([a, b])), "wb")
write("binary_series.expect", "byobs.bin", with_na(np.column_stack([a, b]).ravel()), "wb")
# Written the way numpy users write: -999 for missing, a stray NaN and infinity.
c = np.array([1.5, -999.0, np.nan, np.inf, -np.inf, 2.0 ** -1074])
c.tofile(os.path.join(here, "binary_series.files", "numpy.bin"))
np.arange(9, dtype="<f8").tofile(os.path.join(here, "binary_series.files", "nine.bin"))
