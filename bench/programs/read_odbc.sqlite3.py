import sqlite3

import numpy as np

# The same rows as Python's sqlite3 fetches them, into a numpy array.
con = sqlite3.connect("quotes.db")
rows = con.execute("select a, b, c, d, e from q").fetchall()
data = np.array(rows, dtype=np.float64)
print(data[-1, 3])
