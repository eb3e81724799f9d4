import time

import pandas as pd

d = pd.read_csv("data.csv")
start = time.perf_counter()
d.to_csv("trip.csv", index=False)
e = pd.read_csv("trip.csv")
print("SECONDS", time.perf_counter() - start)
print(e["C100"].iloc[-1])
