"""Writes names.src: N lines "SET Cn = 1" (python3 names.setup.py N)."""
import sys

n = int(sys.argv[1]) if len(sys.argv) > 1 else 60000
with open("names.src", "w") as f:
    for k in range(1, n + 1):
        f.write("SET C%d = 1\n" % k)
