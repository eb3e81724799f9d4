#!/usr/bin/python3
# Writes the data files of stdin/textdata_encodings.txt as pandas 1.5.3
# (Debian python3-pandas) writes one table in three encodings: UTF-8 with a
# byte-order mark (to_csv(encoding="utf-8-sig"), the form spreadsheets
# open as UTF-8), and UTF-16 with its mark, tab-delimited, as a
# spreadsheet's "Unicode text" is (encoding="utf-16", little-endian here;
# and big-endian); and a SOURCE file saved as UTF-8 with a mark.
import pathlib
import pandas as pd

out = pathlib.Path(__file__).parent / "stdin" / "textdata_encodings.files"
t = pd.DataFrame({"gdp": [1.5, 2.25, 3.0], "cpi": [100.0, 101.5, 103.25]})
t.to_csv(out / "table_bom.csv", index=False, encoding="utf-8-sig")
t.to_csv(out / "table_unicode.txt", index=False, sep="\t", encoding="utf-16")
(out / "table_utf16be.csv").write_bytes(b"\xfe\xff" + t.to_csv(index=False).encode("utf-16-be"))
(out / "setup.src").write_bytes("COMPUTE SCALE = 10\nDISPLAY \"setup read\" SCALE\n".encode("utf-8-sig"))
# The program golden textdata_bom_program.prg reads two of them too.
bom_program = pathlib.Path(__file__).parent / "textdata_bom_program.files"
for name in ("table_bom.csv", "setup.src"):
    (bom_program / name).write_bytes((out / name).read_bytes())
