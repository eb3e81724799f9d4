import pandas as pd
d = pd.read_csv("data.csv")
print(d["C10"].iloc[-1])
