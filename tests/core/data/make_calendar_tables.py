#!/usr/bin/env python3
"""Oracle tables for the calendar tests, generated once and committed.

Day numbers and weekdays come from Python's datetime (date.toordinal() counts
1 January of year 1 as day 1 in the proleptic Gregorian calendar, the same
numbering as ours; isoweekday() numbers Monday 1 .. Sunday 7). Easter dates
come from dateutil.easter (western rule). Entry dates and conversions between
calendars are worked out here by direct enumeration and brute-force search,
independently of the C++ arithmetic (the search takes a minute or two).

Made with Python 3.11.7 and python-dateutil 2.9.0.post0:
    python3 tests/core/data/make_calendar_tables.py tests/core/data
"""
import datetime as dt
import os
import sys

from dateutil.easter import easter

OUT = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))


def write(name, lines):
    with open(os.path.join(OUT, name), "w") as f:
        f.write("\n".join(lines) + "\n")


# ---- day numbers and weekdays: year month day daynumber weekday
days = []
for y in range(1, 10000):
    d = dt.date(y, 1, 1)
    days.append(d)
    if y % 100 == 0:
        days += [dt.date(y, 2, 28), dt.date(y, 3, 1)]
for first, last in ((1599, 1601), (1899, 1901), (1969, 1971), (1999, 2001), (2099, 2101)):
    d = dt.date(first, 1, 1)
    while d.year <= last:
        days.append(d)
        d += dt.timedelta(days=1)
days.append(dt.date(9999, 12, 31))
days = sorted(set(days))
write("daynumbers.txt", ["%d %d %d %d %d" % (d.year, d.month, d.day, d.toordinal(), d.isoweekday()) for d in days])

# ---- Easter: year, days from 22 March to Easter Sunday
write("easter.txt", ["%d %d" % (y, (easter(y) - dt.date(y, 3, 22)).days) for y in range(1583, 4100)])

# ---- schemes: id base structure per kind param start_year start_period start_day
PLAIN, PANEL, INTRADAY = 0, 1, 2
UNDATED, PERYEAR, DAYSPERWEEK, EVERYNDAYS, EVERYNYEARS = 0, 2, 3, 4, 5
schemes = {}


def scheme(sid, kind, param, start=None, base=None, structure=PLAIN, per=0):
    if kind in (DAYSPERWEEK, EVERYNDAYS):
        base = start.toordinal()
        sy, sp, sd = start.year, start.month, start.day
    elif kind == UNDATED:
        sy, sp, sd = 1, 0, 0
    else:
        base = 0
        sy, sp, sd = start[0], start[1], 0
    schemes[sid] = (base, structure, per, kind, param, sy, sp, sd)


scheme("annual", PERYEAR, 1, (1990, 1))
scheme("semiannual", PERYEAR, 2, (1990, 2))
scheme("quarterly", PERYEAR, 4, (1990, 2))
scheme("monthly", PERYEAR, 12, (1990, 3))
scheme("fiveperyear", PERYEAR, 5, (1990, 4))
scheme("biyearly", EVERYNYEARS, 2, (1990, 1))
scheme("daily5", DAYSPERWEEK, 5, dt.date(2000, 1, 3))   # a Monday
scheme("daily5sat", DAYSPERWEEK, 5, dt.date(2000, 1, 1))  # a Saturday
scheme("daily6wed", DAYSPERWEEK, 6, dt.date(2003, 7, 2))  # a Wednesday
scheme("weekly1", DAYSPERWEEK, 1, dt.date(2001, 5, 9))  # 1 day a week, Wednesday base
scheme("daily7", EVERYNDAYS, 1, dt.date(1999, 12, 25))
scheme("weekly", EVERYNDAYS, 7, dt.date(2000, 1, 7))  # a Friday
scheme("biweekly", EVERYNDAYS, 14, dt.date(2000, 1, 7))
scheme("every10", EVERYNDAYS, 10, dt.date(1996, 2, 20))
scheme("undated", UNDATED, 1, base=1)
scheme("undated5", UNDATED, 1, base=5)
scheme("undpanel", UNDATED, 1, base=1, structure=PANEL, per=10)
scheme("monpanel", PERYEAR, 12, (1990, 1), structure=PANEL, per=24)
scheme("intraday", DAYSPERWEEK, 5, dt.date(2000, 1, 3), structure=INTRADAY, per=12)


def business_days(start, d):
    """Entry -> date for d days a week, by walking the calendar day by day."""
    first = start
    while first.weekday() >= d:
        first += dt.timedelta(days=1)
    forward, backward = [first], []
    while len(forward) < 3100:
        nxt = forward[-1] + dt.timedelta(days=1)
        while nxt.weekday() >= d:
            nxt += dt.timedelta(days=1)
        forward.append(nxt)
    prev = first
    while len(backward) < 2600:
        prev -= dt.timedelta(days=1)
        while prev.weekday() >= d:
            prev -= dt.timedelta(days=1)
        backward.append(prev)
    table = {1 + i: day for i, day in enumerate(forward)}
    table.update({-i: day for i, day in enumerate(backward)})
    return table


def period_date(sid, k):
    """Period k (no structure) -> ('p', year, period) | ('d', date) | ('u', ordinal)."""
    base, structure, per, kind, param, sy, sp, sd = schemes[sid]
    if kind == PERYEAR:
        g, r = divmod(k - 1 + sp - 1, param)
        return ("p", sy + g, r + 1)
    if kind == EVERYNYEARS:
        return ("p", sy + param * (k - 1), 1)
    if kind == EVERYNDAYS:
        return ("d", dt.date.fromordinal(base + param * (k - 1)))
    if kind == DAYSPERWEEK:
        return ("d", business_days(dt.date.fromordinal(base), param)[k])
    return ("u", base + k - 1)


def digits(per):
    return len(str(per))


def label(sid, entry):
    base, structure, per, kind, param, sy, sp, sd = schemes[sid]
    k, sub = entry, 1
    if structure == PANEL:
        sub, k = (entry - 1) // per + 1, (entry - 1) % per + 1
    elif structure == INTRADAY:
        k, sub = (entry - 1) // per + 1, (entry - 1) % per + 1
    what = period_date(sid, k)
    if what[0] == "p":
        text = "%d:%02d" % (what[1], what[2])
    elif what[0] == "d":
        text = "%d:%02d:%02d" % (what[1].year, what[1].month, what[1].day)
    elif structure == PANEL:
        text = "%0*d" % (digits(per), what[1])
    else:
        text = "%d" % what[1]
    if structure == PANEL:
        return "%d//%s" % (sub, text)
    if structure == INTRADAY:
        return "%s//%0*d" % (text, digits(per), sub)
    return text


lines = []
for sid, fields in schemes.items():
    lines.append("S %s %s" % (sid, " ".join(str(v) for v in fields)))
for sid in schemes:
    for entry in range(-40, 121):
        lines.append("E %s %d %s" % (sid, entry, label(sid, entry)))

# Every day of a span to the first entry whose date is on or after it (day kinds).
for sid, fields in schemes.items():
    base, structure, per, kind, param, sy, sp, sd = fields
    if kind not in (DAYSPERWEEK, EVERYNDAYS) or structure != PLAIN:
        continue
    dates = [(k, period_date(sid, k)[1]) for k in range(-300, 301)]
    day = dt.date.fromordinal(base) - dt.timedelta(days=60)
    for _ in range(180):
        entry = min(k for k, d in dates if d >= day)
        lines.append("D %s %d %d %d %d" % (sid, day.year, day.month, day.day, entry))
        day += dt.timedelta(days=1)
write("calendar_entries.txt", lines)

# ---- frequency names: scheme, brief, full
names = [
    ("annual", "A", "Annual"), ("semiannual", "S", "Semi-Annual"), ("quarterly", "Q", "Quarterly"),
    ("monthly", "M", "Monthly"), ("fiveperyear", "i", "5/Year"), ("biyearly", "i", "2-Year"),
    ("daily5", "D", "Daily(5)"), ("daily6wed", "D", "Daily(6)"), ("weekly1", "W", "Weekly"),
    ("daily7", "7", "Daily(7)"), ("weekly", "W", "Weekly"), ("biweekly", "B", "BiWeekly"),
    ("every10", "i", "10-Day"), ("undated", "U", "Undated"), ("undpanel", "U", "Panel(10) of Undated"),
    ("monpanel", "M", "Panel(24) of Monthly"), ("intraday", "D", "12/Day of Daily(5)"),
]
write("frequency_names.txt", ["%s\t%s\t%s" % n for n in names])

# ---- conversions through period bounds, by brute force over the target's
# periods: with "first" the first target period starting on or after the
# source period's start, else the last one ending on or before its end.
# Lines: C source target entry first result
from fractions import Fraction

conv = {}


def conv_scheme(sid, kind, param, start):
    if kind == PERYEAR:
        conv[sid] = (0, PLAIN, 0, kind, param, start[0], start[1], 0)
    else:
        conv[sid] = (start.toordinal(), PLAIN, 0, kind, param, start.year, start.month, start.day)


conv_scheme("monthly", PERYEAR, 12, (1990, 1))
conv_scheme("quarterly", PERYEAR, 4, (1990, 1))
conv_scheme("fifths", PERYEAR, 5, (1990, 1))
conv_scheme("business", DAYSPERWEEK, 5, dt.date(1990, 1, 1))
conv_scheme("daily", EVERYNDAYS, 1, dt.date(1990, 1, 1))
conv_scheme("weekly", EVERYNDAYS, 7, dt.date(1990, 1, 5))
conv_scheme("sixday", DAYSPERWEEK, 6, dt.date(1990, 1, 3))


def bounds(sid, k):
    base, structure, per, kind, param, sy, sp, sd = conv[sid]
    if kind == PERYEAR:
        g, r = divmod(k - 1 + sp - 1, param)
        year = sy + g
        if 12 % param == 0:
            m0 = r * (12 // param)
            y1, m1 = divmod(m0 + 12 // param, 12)
            return (dt.date(year, m0 + 1, 1).toordinal(), dt.date(year + y1, m1 + 1, 1).toordinal())
        first = dt.date(year, 1, 1).toordinal()
        length = (dt.date(year + 1, 1, 1) - dt.date(year, 1, 1)).days
        return (first + Fraction(r * length, param), first + Fraction((r + 1) * length, param))
    if kind == EVERYNDAYS:
        day = base + param * (k - 1)
        return (day - param + 1, day + 1)
    table = business_tables.setdefault(sid, business_days(dt.date.fromordinal(base), param))
    day = table[k].toordinal()
    return (day, day + 1)


business_tables = {}
target_bounds = {sid: [(k, bounds(sid, k)) for k in range(-2500, 3000)] for sid in conv}
lines = []
for source in conv:
    for target in conv:
        if source == target or {source, target} == {"monthly", "quarterly"}:
            continue
        for entry in range(-5, 31):
            s, e = bounds(source, entry)
            first = min(k for k, (a, b) in target_bounds[target] if a >= s)
            last = max(k for k, (a, b) in target_bounds[target] if b <= e)
            lines.append("C %s %s %d 1 %d" % (source, target, entry, first))
            lines.append("C %s %s %d 0 %d" % (source, target, entry, last))
lines += ["S %s %s" % (sid, " ".join(str(v) for v in fields)) for sid, fields in conv.items()]
write("conversions.txt", lines)
