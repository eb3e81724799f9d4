import pandas as pd
d = pd.read_csv("data.csv")
print("RESULT", " ".join("%.17g" % v for v in d.iloc[-1]))
