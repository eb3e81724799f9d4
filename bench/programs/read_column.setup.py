"""Writes column.csv: a header X and N lines holding 1 (two bytes a line),
the one-column table a reader keeping something for every line of the file
pays most for."""
import sys

n = int(sys.argv[1]) if len(sys.argv) > 1 else 25000000
with open("column.csv", "w") as f:
    f.write("X\n")
    block = "1\n" * 1000000
    for _ in range(n // 1000000):
        f.write(block)
    f.write("1\n" * (n % 1000000))
