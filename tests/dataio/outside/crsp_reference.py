#!/usr/bin/env python3
"""Reference values of tests/dataio/outside/crsp_test.cpp, with numpy.

The fake library's security 12490: every weekday of 2020-01-01 .. 2020-03-31
(index i from 0), raw price 50 + 0.25 i, halved from 2020-02-14 on (a 2:1
split). Prices adjusted to the latest basis are (50 + 0.25 i) / 2; the daily
return is the adjusted price's change (0.01 on the first day). Monthly: the
compounded return prod(1 + r) - 1 and the last adjusted price of each month.
numpy 1.24 (Debian's python3-numpy) printed the values in the test.
"""
import datetime
import numpy as np

days = []
d = datetime.date(2020, 1, 1)
while d <= datetime.date(2020, 3, 31):
    if d.weekday() < 5:
        days.append(d)
    d += datetime.timedelta(days=1)
i = np.arange(len(days))
adjusted = (50 + 0.25 * i) / 2
returns = np.empty(len(days))
returns[0] = 0.01
returns[1:] = adjusted[1:] / adjusted[:-1] - 1
for month in (1, 2, 3):
    sel = np.array([x.month == month for x in days])
    print("month %d: R %.17g P %.17g" % (month, np.prod(1 + returns[sel]) - 1, adjusted[sel][-1]))
print("year: R %.17g P %.17g" % (np.prod(1 + returns) - 1, adjusted[-1]))
