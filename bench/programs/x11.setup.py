"""Writes x11.csv: 600 months from January 1950 of a positive series with a
trend, a seasonal pattern, trading-day and Easter effects and noise."""
import datetime
import math
import random

rng = random.Random(20261215)
weights = [1.2, 1.1, 1.0, 1.0, 1.1, 0.9, 0.7]  # Monday first
season = [-8, -6, -2, 1, 4, 7, 9, 6, 2, -1, -5, -7]


def easter_offset(y):
    a, b, c = y % 19, y // 100, y % 100
    d, e = b // 4, b % 4
    f = (b + 8) // 25
    g = (b - f + 1) // 3
    h = (19 * a + b - d - g + 15) % 30
    i, k = c // 4, c % 4
    l = (32 + 2 * e + 2 * i - h - k) % 7
    m = (a + 11 * h + 22 * l) // 451
    month = (h + l - 7 * m + 114) // 31
    day = (h + l - 7 * m + 114) % 31 + 1
    return (datetime.date(y, month, day) - datetime.date(y, 3, 22)).days


with open("x11.csv", "w") as out:
    out.write("Y\n")
    for t in range(600):
        year, month = 1950 + t // 12, t % 12 + 1
        first = datetime.date(year, month, 1)
        days = ((first.replace(day=28) + datetime.timedelta(days=4)).replace(day=1) - first).days
        extra = sum(weights[(first.weekday() + k) % 7] for k in range(days - 28))
        td = (28 + extra) / (28.25 if month == 2 else days)
        x = easter_offset(year)
        h = 1.0
        if month in (3, 4):
            march = 1.04 if x <= 10 else 0.98 if x >= 25 else 1.04 - 0.06 * (x - 10) / 15
            h = march if month == 3 else 2 - march
        level = 100 + 0.3 * t + 5 * math.sin(t / 40)
        out.write("%.17g\n" % (level * (1 + season[month - 1] / 100) * td * h * (1 + 0.01 * rng.gauss(0, 1))))
