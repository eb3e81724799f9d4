"""Writes gap.prn: two series X and Y by variable, with values at the first
half-year of 1990 and the second of 1990 + N (N = 4000 by default)."""
import sys

years = int(sys.argv[1]) if len(sys.argv) > 1 else 4000
with open("gap.prn", "w", encoding="ascii") as f:
    f.write(f",1990:1,{1990 + years}:2\nX,1,2\nY,3,4\n")
