import numpy as np
d = np.fromfile("data.bin", dtype="<f8").reshape(-1, 10)
print(d[-1, 9])
