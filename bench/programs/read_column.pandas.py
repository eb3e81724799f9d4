import pandas as pd
d = pd.read_csv("column.csv")
print("RESULT", "%.17g %.17g" % (d["X"].iloc[0], d["X"].iloc[-1]))
