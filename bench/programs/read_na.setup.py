"""Writes na.csv as R's write.csv(data.frame(x, y), row.names = FALSE)
writes it: a header of quoted names and N rows of two columns, y missing
(NA) in every fifth row, so that NA is every tenth field: runs of four plain
lines between lines the field scanner reads."""
import sys

n = int(sys.argv[1]) if len(sys.argv) > 1 else 2000000
with open("na.csv", "w") as f:
    f.write('"x","y"\n')
    rows = []
    for i in range(1, n + 1):
        rows.append("%d,%s" % (i, "NA" if i % 5 == 0 else repr(i / 4)))
        if len(rows) == 10000:
            f.write("\n".join(rows) + "\n")
            rows = []
    if rows:
        f.write("\n".join(rows) + "\n")
