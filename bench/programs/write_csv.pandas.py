# Twin of write_csv.prg: pandas' to_csv, timed alone.
import sys
import time
import numpy as np
import pandas as pd
n = int(sys.argv[1]) if len(sys.argv) > 1 else 1000000
t = np.arange(1, n + 1, dtype=np.float64)
d = pd.DataFrame({"C1": 100 + 15 * np.sin(t * 0.7), "C2": np.sin(t) * np.sin(t), "C3": 1e6 * np.cos(t * 0.3),
                  "C4": t, "C5": 10 * np.exp(np.sin(t * 0.01)), "C6": 0.001 * np.sin(t * 1.3), "C7": t / 100,
                  "C8": 0.25 * t, "C9": 5 + np.cos(t * 0.11), "C10": np.exp(np.cos(t * 0.017))})
start = time.perf_counter()
d.to_csv("out.csv", index=False)
print("SECONDS %.6f" % (time.perf_counter() - start))
