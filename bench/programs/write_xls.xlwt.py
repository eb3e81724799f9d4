import math
import sys
import time

import xlwt

n = int(sys.argv[1])
columns = [lambda t: t / 3, math.sqrt, lambda t: 1e6 / t, float, math.log, math.sin, math.cos,
           lambda t: t * t, lambda t: 1 / t, lambda t: math.exp(-t / n)]
start = time.perf_counter()
book = xlwt.Workbook()
sheet = book.add_sheet("Sheet1")
for j in range(10):
    sheet.write(0, j, "C%d" % (j + 1))
for t in range(1, n + 1):
    for j, f in enumerate(columns):
        sheet.write(t, j, f(t))
book.save("out.xls")
print("SECONDS %.6f" % (time.perf_counter() - start))
