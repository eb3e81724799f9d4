"""Writes data.txt: N lines of ten fields of twelve characters, "%12.4f"."""
import random
import sys

n = int(sys.argv[1]) if len(sys.argv) > 1 else 100000
rng = random.Random(53)
with open("data.txt", "w") as f:
    for i in range(n):
        f.write("".join("%12.4f" % rng.uniform(-99999, 99999) for _ in range(10)) + "\n")
