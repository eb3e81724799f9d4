#!/usr/bin/python3
# Quarterly compaction of 24 monthly values from 1990:1, one line per choice:
# the choice's name and its 8 quarterly values (NA for a missing one), written
# with repr so that every digit of the double survives.
# Made with pandas 1.5.3 (Debian python3-pandas 1.5.3+dfsg-2):
#   /usr/bin/python3 make_compaction_reference.py > compaction_reference.txt
import math

import numpy as np
import pandas as pd

values = [3, 1, 2, 4, None, 6, 7, 8, 9, 0, 11, 12, 13, -14, 15, None, None, None, 19, 20, 21, 22, 23, 24]
s = pd.Series([np.nan if v is None else float(v) for v in values],
              index=pd.period_range("1990-01", periods=24, freq="M"))
g = s.groupby(s.index.asfreq("Q"))

# The geometric mean is missing for a quarter that holds a value <= 0.
nonpositive = (s <= 0).groupby(s.index.asfreq("Q")).any()
geo = np.exp(np.log(s.where(s > 0)).groupby(s.index.asfreq("Q")).mean()).where(~nonpositive)

rows = [
    ("AVE", g.mean()),
    ("GEO", geo),
    ("SUM", g.sum(min_count=1)),
    ("MAX", g.max()),
    ("MIN", g.min()),
    ("FIR", g.first()),
    ("LAS", g.last()),
    ("SEL2", g.nth(1)),
]
assert pd.__version__ == "1.5.3", pd.__version__
for name, r in rows:
    r = list(r)
    assert len(r) == 8, (name, len(r))
    print(name, " ".join("NA" if math.isnan(x) else repr(float(x)) for x in r))
