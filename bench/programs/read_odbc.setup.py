"""Writes quotes.db (SQLite): N rows of five REAL columns, and odbc.ini with
the DSN molvbench naming the SQLite ODBC driver and the file (the runners
point ODBCINI at it)."""
import random
import sqlite3
import sys

n = int(sys.argv[1]) if len(sys.argv) > 1 else 100000
rng = random.Random(123)
con = sqlite3.connect("quotes.db")
con.execute("drop table if exists q")
con.execute("create table q (a real, b real, c real, d real, e real)")
con.executemany("insert into q values (?, ?, ?, ?, ?)",
                ((rng.gauss(0, 1), rng.random(), rng.uniform(-1e6, 1e6), i + 0.5, rng.expovariate(1))
                 for i in range(n)))
con.commit()
con.close()
with open("odbc.ini", "w") as f:
    f.write("[molvbench]\nDriver=SQLite3\nDatabase=quotes.db\n")
with open("odbcinst.ini", "w") as f:
    f.write("[SQLite3]\nDriver=/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so\nDontDLClose=1\n")
