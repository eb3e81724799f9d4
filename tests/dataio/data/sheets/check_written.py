#!/usr/bin/python3
"""Reads the Excel files that COPY wrote in the program goldens (the files
the goldens keep in sheets_excel.expect/) with python3-xlrd and checks what
another program sees in them: a missing value is an error cell #N/A, the
dates of a daily or weekly series are date cells, by observation and by
variable. Prints every cell as xlrd reads it; the output of
python3-xlrd 1.2.0 is kept in written_readings.txt.
Run: /usr/bin/python3 check_written.py > written_readings.txt
"""
import os
import sys

import xlrd

HERE = os.path.dirname(os.path.abspath(__file__))
EXPECT = os.path.join(HERE, "..", "..", "..", "programs", "sheets_excel.expect")

# File: (cells that must be #N/A, cells that must be dates), as (row, column).
CHECKS = {
    "out.xls": ({(3, 1)}, {(r, 0) for r in range(1, 7)}),
    "var.xls": ({(1, 3)}, {(0, c) for c in range(1, 7)}),
    "week.xls": (set(), {(0, c) for c in range(1, 4)}),
}


def describe(cell):
    if cell.ctype == xlrd.XL_CELL_ERROR:
        return "error %s" % xlrd.error_text_from_code[cell.value]
    if cell.ctype == xlrd.XL_CELL_DATE:
        return "date %r" % (xlrd.xldate_as_tuple(cell.value, 0)[:3],)
    return "%s %r" % (xlrd.sheet.ctype_text[cell.ctype], cell.value)


def main():
    ok = True
    print("python3-xlrd %s" % xlrd.__VERSION__)
    for name, (errors, dates) in sorted(CHECKS.items()):
        with open(os.devnull, "w") as quiet:
            sheet = xlrd.open_workbook(os.path.join(EXPECT, name), logfile=quiet).sheet_by_index(0)
        print("%s:" % name)
        for r in range(sheet.nrows):
            print("  " + " | ".join(describe(sheet.cell(r, c)) for c in range(sheet.ncols)))
        for r, c in sorted(errors):
            cell = sheet.cell(r, c)
            if cell.ctype != xlrd.XL_CELL_ERROR or xlrd.error_text_from_code[cell.value] != "#N/A":
                print("FAIL %s (%d, %d) is not #N/A" % (name, r, c))
                ok = False
        for r, c in sorted(dates):
            if sheet.cell(r, c).ctype != xlrd.XL_CELL_DATE:
                print("FAIL %s (%d, %d) is not a date" % (name, r, c))
                ok = False
    print("all checks passed" if ok else "checks failed")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
