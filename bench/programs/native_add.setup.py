"""Writes big.orig (python3 native_add.setup.py N): a version-4 native data
file of N undated series V1..VN of 200 values each (V(t) = t/8), laid out as
SAVE lays out a new file: each directory entry followed by its data blocks."""
import struct
import sys

n = int(sys.argv[1]) if len(sys.argv) > 1 else 100000
VALUES = 200
PER_BLOCK = 31
RECORD = 256
blocks = -(-VALUES // PER_BLOCK)
span = 1 + blocks  # records of one series


def entry_record(k):  # record of series k (1-based)
    return 2 + (k - 1) * span


values = [t * 0.125 for t in range(1, VALUES + 1)]
# The data blocks of a series, their links filled in for each series below.
payloads = []
for b in range(blocks):
    chunk = values[b * PER_BLOCK:(b + 1) * PER_BLOCK]
    chunk += [0.0] * (PER_BLOCK - len(chunk))
    payloads.append(struct.pack("<31d", *chunk))
# An undated calendar: base 1, count 1, starting at 1:0:0.
calendar = struct.pack("<ihihihhhh", 1, 0, 0, 0, 1, 0, 1, 0, 0)
with open("big.orig", "wb") as f:
    last = entry_record(n)
    header = b"MOL4" + struct.pack("<hi", 0, n) + bytes(12) + struct.pack("<iiiii", last + blocks, 0, 2, 0, last)
    f.write(header.ljust(RECORD, b"\0"))
    for k in range(1, n + 1):
        r = entry_record(k)
        prev = entry_record(k - 1) if k > 1 else 0
        nxt = entry_record(k + 1) if k < n else 0
        name = ("V%d" % k).ljust(16).encode()
        entry = (struct.pack("<iihhi", prev, nxt, 0, 0, r + 1) + name + calendar
                 + struct.pack("<iihhh", VALUES, 0, 0, 0, 0) + b" " * 16 + b" " * 160)
        f.write(entry.ljust(RECORD, b"\0"))
        for b in range(blocks):
            back = r + b if b > 0 else 0
            forward = r + b + 2 if b + 1 < blocks else 0
            f.write(struct.pack("<ii", back, forward) + payloads[b] + bytes(RECORD - 8 - 8 * PER_BLOCK))
