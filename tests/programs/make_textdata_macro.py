#!/usr/bin/python3
# Writes the expected out.csv of textdata_macro.prg from macro.csv: the dates
# as quarters, the growth 400*log(GDP/GDP{1}) in double precision, each value
# as the shortest text that reads back as the same double (Python's repr).
import math, pathlib
here = pathlib.Path(__file__).parent
rows = [l.split(',') for l in (here / 'textdata_macro.files' / 'macro.csv').read_text().splitlines()[1:]]
def num(t):
    return None if t in ('', '.') else float(t)
def text(v):
    if v is None: return 'NA'
    r = repr(v)
    return r[:-2] if r.endswith('.0') else r
out = ['"","GDP","CPI","UNRATE","GROWTH"']
prev = None
for i, r in enumerate(rows):
    gdp, cpi, un = num(r[1]), num(r[2]), num(r[3])
    growth = None if prev is None else 400 * math.log(gdp / prev)
    prev = gdp
    out.append('"%d:%02d",%s' % (2019 + i // 4, i % 4 + 1, ','.join(text(v) for v in (gdp, cpi, un, growth))))
body = '\n'.join(out) + '\n'
for name in ('out.csv', 'out2.csv'):
    (here / 'textdata_macro.expect' / name).write_text(body)
