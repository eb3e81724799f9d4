* R's LakeHuron and lynx (make_datafile_hl_reference.R) stored with their
* comments in hl.mol, the file the data-file window's tests open.
DEDIT(NEW) hl.mol
CALENDAR(A) 1875
ALLOCATE 1972:1
OPEN DATA lakehuron.csv
DATA(FORMAT=CDF,ORG=OBS) / HURON
DREPLACE HURON * / 1
Lake Huron level, feet
CALENDAR(A) 1821
ALLOCATE 1934:1
OPEN DATA lynx.csv
DATA(FORMAT=CDF,ORG=OBS) / LYNX
DREPLACE LYNX * / 2
Annual lynx trappings, Mackenzie River
Canada, 1821-1934
SAVE
CATALOG(FULL)
QUIT
* Read back from the file as DATA reads it.
CALENDAR(A) 1875
ALLOCATE 1972:1
OPEN DATA hl.mol
DATA(FORMAT=MOL) / HURON
STATISTICS(NOPRINT) HURON
DISPLAY %NOBS HURON(1875:1) HURON(1972:1) %MEAN
