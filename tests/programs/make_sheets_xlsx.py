#!/usr/bin/python3
# Writes the data files of stdin/sheets_xlsx.txt: a workbook of Excel 2007
# and later (.xlsx, a zip archive of XML parts) as pandas 1.5.3 writes it
# through openpyxl 3.0.9 (Debian python3-pandas, python3-openpyxl), and the
# same workbook under the name .xls, as a file renamed by hand arrives;
# xlwt.xls is a copy of sheets_excel.files/xlwt.xls.
import pathlib
import pandas as pd

out = pathlib.Path(__file__).parent / "stdin" / "sheets_xlsx.files"
t = pd.DataFrame({"gdp": [1.5, 2.25, 3.0], "cpi": [100.0, 101.5, 103.25]})
t.to_excel(out / "book.xlsx", index=False, sheet_name="data")
(out / "renamed.xls").write_bytes((out / "book.xlsx").read_bytes())
