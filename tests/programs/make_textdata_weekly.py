#!/usr/bin/python3
# Writes the data files of stdin/textdata_weekly.txt as pandas 1.5.3 (Debian
# python3-pandas) writes a table of weekly sales labelled year:week, 52 weeks
# a year (weeks 1 to 52 of each year, as a sales report numbers them):
# ten years by observation, a short span by variable (the table
# transposed), and the same short span with a week 53 and a week 54 that
# the workspace's year 2001 does not have; and a week out of order at the end.
import pathlib
import numpy as np
import pandas as pd

out = pathlib.Path(__file__).parent / "stdin" / "textdata_weekly.files"
rows = [(y, w) for y in range(2001, 2011) for w in range(1, 53)]
weeks = pd.DataFrame({"sales": np.arange(1, len(rows) + 1, dtype=float)},
                     index=pd.Index(["%d:%02d" % r for r in rows], name="week"))
weeks.to_csv(out / "weeks.csv")
short = weeks.loc[["2001:50", "2001:51", "2001:52", "2002:01"]]
short.T.to_csv(out / "weeks_rows.csv")
for bad in ("2001:53", "2001:54"):
    t = short.copy()
    t.index = ["2001:50", "2001:51", bad, "2002:01"]
    t.index.name = "week"
    t.to_csv(out / ("weeks%s.csv" % bad[-2:]))
    if bad.endswith("53"):
        t.T.to_csv(out / "weeks_rows53.csv")
# A week appended again at the end, out of order: the rows before it are
# stored (2002:01 too, past the table's last date), and its row is refused.
back = weeks.loc[["2001:50", "2001:51", "2001:52", "2002:01", "2001:52"]]
back.to_csv(out / "weeks_back.csv")
