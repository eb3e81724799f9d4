import time
import pandas as pd
import statsmodels.api as sm
d = pd.read_csv("lad.csv")
X = sm.add_constant(d[["x1", "x2", "x3", "x4"]])
start = time.perf_counter()
b = sm.QuantReg(d["y"], X).fit(q=0.5).params.values
print("SECONDS %.6f" % (time.perf_counter() - start))
print("RESULT", " ".join("%.17g" % v for v in b))
