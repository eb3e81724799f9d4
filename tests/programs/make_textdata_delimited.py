#!/usr/bin/python3
# Writes the data files of stdin/textdata_delimited.txt as pandas 1.5.3
# (Debian python3-pandas) writes them with to_csv: a text column whose
# values hold blanks (comma- and tab-delimited), a text column whose values
# hold line breaks (quoted, running across lines), and that file cut short
# inside a quoted value, as a copy or download that stopped there leaves it.
import pathlib
import pandas as pd

out = pathlib.Path(__file__).parent / "stdin" / "textdata_delimited.files"
cities = pd.DataFrame({"x": [2, 3, 5, 7], "city": ["New York", "Paris", "Los Angeles", "San Jose"],
                       "y": [1.5, 2.5, 3.5, 4.5]})
cities.to_csv(out / "cities.csv", index=False)
cities.to_csv(out / "cities.tsv", index=False, sep="\t")
cities[["x", "city"]].to_csv(out / "city_last.csv", index=False)
notes = pd.DataFrame({"a": [1, 3, 5, 7], "note": ["first\nsecond", "", "one\ntwo\nthree", "x"],
                      "b": [2, 4, 6, 8]})
notes.to_csv(out / "notes.csv", index=False)
text = (out / "notes.csv").read_text()
(out / "notes_cut.csv").write_text(text[:text.index("one\ntwo") + 4])
