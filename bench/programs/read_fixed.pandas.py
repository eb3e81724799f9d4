import pandas as pd
d = pd.read_fwf("data.txt", widths=[12] * 10, header=None)
print(d[9].iloc[-1])
