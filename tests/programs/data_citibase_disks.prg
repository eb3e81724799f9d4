* Two key files: the directory's lines (the highest name of each) choose the
* file of a name; CITI1 also holds a UR that must not be read.
CALENDAR(A) 1987
ALLOCATE 1990:1
DATA(FORMAT=CITIBASE) / wage cpi ur
PRINT / cpi ur wage
