* Seasonal adjustment of UK gas consumption (quarterly 1960 to 1986, R's
* UKgas) by the X11 method, multiplicative: the seasonal factors, with three
* years of forecast factors, and the adjusted series.
* No X-11 implementation is available to compare with here (R's seasonal
* package needs the X-13 program, which this machine does not have), so the
* key figures are those of the program's own tables for the same series and
* options in the test fixture tests/programs/x11_tables.out (D10, the final
* seasonal factors, to 4 decimals; D11, the adjusted series, to 6), which
* make_reference.R reads. R checks the one identity it can: the adjusted
* series is the data divided by the factors, y / D10 * 100, to the tables'
* rounding.
CALENDAR(Q) 1960 1
ALLOCATE 1989:4
OPEN DATA data/ukgas.csv
DATA(FORMAT=CDF,ORG=OBS) 1960:1 1986:4 GAS
CLOSE DATA
* PRINT=SHORT prints the main tables, D10 and D11 among them.
X11(MULTIPLICATIVE,PRINT=SHORT) GAS / ADJUSTED FACTORS
* FACTORS holds the factors as ratios (the tables print them in percent):
* ADJUSTED = GAS / FACTORS.
DISPLAY "KEY d10_1960q1" *.############### FACTORS(1960:1)
DISPLAY "KEY d10_1975q3" *.############### FACTORS(1975:3)
DISPLAY "KEY d10_1986q4" *.############### FACTORS(1986:4)
DISPLAY "KEY d10_1989q4" *.############### FACTORS(1989:4)
DISPLAY "KEY d11_1970q3" *.############### ADJUSTED(1970:3)
DISPLAY "KEY d11_1986q1" *.############### ADJUSTED(1986:1)
DISPLAY "KEY d11_1986q4" *.############### ADJUSTED(1986:4)
