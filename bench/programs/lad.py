import numpy as np
import pandas as pd
import statsmodels.api as sm
d = pd.read_csv("lad.csv")
X = sm.add_constant(d[["x1", "x2", "x3", "x4"]])
print(sm.QuantReg(d["y"], X).fit(q=0.5).params.values)
