"""Writes data.bin: N rows of ten little-endian doubles."""
import array
import random
import sys

n = int(sys.argv[1]) if len(sys.argv) > 1 else 1000000
rng = random.Random(2)
with open("data.bin", "wb") as f:
    for start in range(0, n, 10000):
        a = array.array("d", (rng.random() for _ in range(10 * min(10000, n - start))))
        if sys.byteorder != "little":
            a.byteswap()
        a.tofile(f)
