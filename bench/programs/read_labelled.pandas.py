import pandas as pd
d = pd.read_csv("data_labelled.csv", index_col=0)
print("RESULT", " ".join("%.17g" % v for v in d.iloc[-1]))
