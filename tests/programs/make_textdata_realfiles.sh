#!/bin/sh
# Writes the data files of textdata_realfiles.prg as other programs write them:
# R's write.csv (its defaults: row names first under an empty header, text
# and factors quoted), pandas' to_csv and a spreadsheet's CSV (gnumeric's
# ssconvert of a workbook made with xlwt). Needs r-cran-aer, r-cran-plm,
# python3-pandas, python3-xlwt and gnumeric; CI only reads the files it wrote.
set -e
out="$(cd "$(dirname "$0")" && pwd)/textdata_realfiles.files"
mkdir -p "$out"
cd "$out"

Rscript --vanilla - <<'R'
suppressMessages(library(AER))
data(CPS1985)
write.csv(CPS1985, "cps1985.csv")  # row names 1, 1100, 2, ...: not dates
write.csv(longley, "longley.csv")  # row names 1947 ... 1962: years
write.csv(iris, "iris.csv")        # row names 1 ... 150, Species a factor
# Numbers kept as text are quoted.
write.csv(data.frame(code = c("5", ".5", "-2"), value = c(1.5, NA, 3)), "codes.csv", row.names = FALSE)
# A column inv: the name of a function (plm's Grunfeld, needs r-cran-plm).
data(Grunfeld, package = "plm")
write.csv(Grunfeld, "grunfeld.csv")
# Columns named after a function and reserved variables.
write.csv(data.frame(log = c(1.5, 2), t = c(3, 4), constant = c(5, 6), x = c(7, 8)), "reserved.csv")
R

/usr/bin/python3 - <<'PY'
import csv, datetime
import numpy as np, pandas as pd, xlwt
# A monthly index of month ends, a long column name, a missing value, every
# field quoted.
idx = pd.date_range("2000-01-31", periods=6, freq="M", name="date")
df = pd.DataFrame({"industrial_production_index": [100.0, 100.4, np.nan, 101.2, 101.1, 101.9],
                   "cpi": [168.8, 169.8, 171.2, 171.3, 171.5, 172.4]}, index=idx)
df.to_csv("pandas_monthly.csv", quoting=csv.QUOTE_ALL)
# The default index (0, 1, 2 ...) under an empty header; two long names alike
# in their first 16 characters.
pd.DataFrame({"unemployment_rate_sa": [4.0, 4.1, 3.9], "unemployment_rate_nsa": [4.2, 3.8, 3.7]}).to_csv("pandas_index.csv")
# Every field quoted, the first column numbers with decimals: no dates.
pd.DataFrame({"x": [1.5, 3.25, 0.125], "y": [2, 4, 8]}).to_csv("pandas_quoted.csv", index=False,
                                                              quoting=csv.QUOTE_ALL)

wb = xlwt.Workbook()
ws = wb.add_sheet("Rates")
day = xlwt.easyxf(num_format_str="YYYY-MM-DD")
for c, h in enumerate(["Date", "10y yield", "Spread", "Note"]):
    ws.write(0, c, h)
for i in range(6):
    ws.write(i + 1, 0, datetime.date(2020, 1 + i, 1), day)
    ws.write(i + 1, 1, 1.25 + 0.25 * i)
    if i != 3:
        ws.write(i + 1, 2, 0.5 * i)
    ws.write(i + 1, 3, "ok" if i % 2 else "revised")
wb.save("/tmp/molv_rates.xls")
wb = xlwt.Workbook()
ws = wb.add_sheet("Sales")
for c, h in enumerate(["Sales", "Cost"]):
    ws.write(0, c, h)
for i in range(3):
    ws.write(i + 1, 0, 100 + 10 * i)
    ws.write(i + 1, 1, 80.5 + i)
wb.save("/tmp/molv_sales.xls")
PY
ssconvert /tmp/molv_rates.xls rates.csv 2>/dev/null
ssconvert /tmp/molv_sales.xls /tmp/molv_sales.csv 2>/dev/null
# As a spreadsheet saves it in "CSV UTF-8": with a byte-order mark.
printf '\357\273\277' | cat - /tmp/molv_sales.csv > sales_bom.csv
rm -f /tmp/molv_rates.xls /tmp/molv_sales.xls /tmp/molv_sales.csv
