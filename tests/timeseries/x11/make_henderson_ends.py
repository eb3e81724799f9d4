#!/usr/bin/python3
"""Asymmetric end weights of the 9-, 13- and 23-term Henderson curves.

Musgrave's weights of the closed-form Henderson filter, D = 4/(pi R^2) with
R = 1.0, 3.5 and 4.5, rounded to three decimals: the end rows of the X11
trend tables that are not listed with the method. Row i is the filter for the
point i places from the end (i points before it, the half-width after it),
weights on the values from the series' end inward.
"""
import numpy as np


def henderson(span):
    m = (span - 1) // 2
    p = m + 2
    j = np.arange(-m, m + 1, dtype=float)
    num = 315 * ((p - 1) ** 2 - j ** 2) * (p ** 2 - j ** 2) * ((p + 1) ** 2 - j ** 2) * (3 * p ** 2 - 16 - 11 * j ** 2)
    den = 8 * p * (p ** 2 - 1) * (4 * p ** 2 - 1) * (4 * p ** 2 - 9) * (4 * p ** 2 - 25)
    return num / den


def musgrave(w, M, D):
    """The first M of the N weights w kept and adjusted for the N - M missing."""
    N = len(w)
    k = np.arange(1, M + 1, dtype=float)
    i = np.arange(M + 1, N + 1, dtype=float)
    tail = w[M:]
    c = (M + 1) / 2.0
    slope = np.sum((i - c) * tail) * D / (1 + M * (M - 1) * (M + 1) * D / 12.0)
    return w[:M] + np.sum(tail) / M + (k - c) * slope


for span, R in ((9, 1.0), (13, 3.5), (23, 4.5)):
    w = henderson(span)
    m = (span - 1) // 2
    D = 4.0 / (np.pi * R * R)
    print(f"{span} terms, centre", " ".join(f"{x:.3f}" for x in w))
    for row in range(m):
        # The point has row values before it and m after: M = m + 1 + row;
        # reversed so that the first weight falls on the series' end value.
        u = musgrave(w, m + 1 + row, D)[::-1]
        print(f"  row {row}:", " ".join(f"{x:.3f}" for x in u))
