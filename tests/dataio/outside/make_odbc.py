#!/usr/bin/env python3
"""Writes the SQLite data base of the ODBC test and prints its rows.

Run from the top of the tree: python3 tests/dataio/outside/make_odbc.py
The test points ODBCINI and ODBCSYSINI at odbc.ini / odbcinst.ini beside the
file (tests/programs/stdin/odbc.env); the DSN molvtest names the SQLite ODBC
driver and this file. lsan.supp passes over the driver's own leaks.
"""
import os
import sqlite3

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "..", "programs", "stdin", "odbc.files")


def main():
    os.makedirs(OUT, exist_ok=True)
    path = os.path.join(OUT, "quotes.db")
    if os.path.exists(path):
        os.remove(path)
    con = sqlite3.connect(path)
    con.execute("create table quotes (day date, price real, volume integer)")
    rows = [
        ("2024-01-08", 101.25, 1200),
        ("2024-01-09", 100.1, None),
        ("2024-01-10", None, 1350),
        ("2024-01-11", 99.875, 900),
        ("2024-01-12", 0.3, 1500),
    ]
    con.executemany("insert into quotes values (?, ?, ?)", rows)
    con.execute("create table wide (a_twenty_char_name_ real, b real)")
    con.execute("insert into wide values (1.5, 2.5)")
    con.execute("create table log (n integer)")
    con.commit()
    for row in con.execute("select day, price, volume from quotes order by day").fetchall():
        print(row)
    con.close()
    with open(os.path.join(OUT, "odbc.ini"), "w") as f:
        f.write("[molvtest]\nDriver=SQLite3\nDatabase=quotes.db\n")
    # The driver stays loaded, so that a sanitizer names it in its reports.
    with open(os.path.join(OUT, "odbcinst.ini"), "w") as f:
        f.write("[SQLite3]\nDriver=/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so\nDontDLClose=1\n")
    # The SQLite driver leaks what it reads of the DSN at each connection
    # (through libodbcinst, which it loads and unloads: the stacks are unwound
    # far enough to show the driver).
    with open(os.path.join(OUT, "lsan.supp"), "w") as f:
        f.write("leak:libsqlite3odbc.so\n")

if __name__ == "__main__":
    main()
