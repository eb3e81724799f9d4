#!/usr/bin/python3
# Writes the data files of stdin/textdata_daydates.txt as pandas 1.5.3
# (Debian python3-pandas) writes tables indexed by day dates: events on
# irregular days, two days eight thousand years apart (datetime.date, since
# pandas' own timestamps end in 2262), monthly values dated by the last
# business day of each month (freq="BM") and by the 15th.
import datetime
import pathlib
import pandas as pd

out = pathlib.Path(__file__).parent / "stdin" / "textdata_daydates.files"
events = pd.DataFrame({"rate": [4.5, 4.0, 3.5, 2.0]},
                      index=pd.DatetimeIndex(["2001-01-05", "2001-03-17", "2001-08-09", "2001-11-28"], name="date"))
events.to_csv(out / "events.csv")
far = pd.DataFrame({"x": [1.0, 2.0]},
                   index=pd.Index([datetime.date(2001, 1, 1), datetime.date(9999, 12, 31)], name="date"))
far.to_csv(out / "far.csv")
months = pd.DataFrame({"sales": [10.0, 11.0, 12.0, 13.0, 14.0, 15.0]},
                      index=pd.date_range("2001-01-01", periods=6, freq="BM", name="date"))
months.to_csv(out / "business_month_ends.csv")
months.index = pd.date_range("2001-01-15", periods=6, freq="MS", name="date") + pd.Timedelta(days=14)
months.to_csv(out / "mid_months.csv")
