* A program saved as UTF-8 with a byte-order mark runs from its first
* line; so does the SOURCE file it runs, saved the same way, and the data
* file it reads (the files of stdin/textdata_encodings, written by
* make_textdata_encodings.py).
CALENDAR(A) 2001
ALLOCATE 2003:1
SOURCE setup.src
OPEN DATA table_bom.csv
DATA(FORMAT=CDF,ORG=OBS) /
DISPLAY GDP(2001:1) CPI(2003:1) SCALE
