* REPORT(ACTION=SHOW): listing and export through a unit, tab-delimited text and HTML.
DECLARE VECTOR[STRING] H(3)
COMPUTE H(1) = "Series"
COMPUTE H(2) = "Mean"
COMPUTE H(3) = "N"
REPORT(ACTION=DEFINE, HLABELS=H)
REPORT(ATROW=1, ATCOL=1) "R&D <real>" 1.5 12
REPORT(ATROW=2, ATCOL=1) 'Sales "net"' -0.25 7
REPORT(ATROW=3, ATCOL=1) "Empty"
REPORT(ATROW=3, ATCOL=2) 1.0/0.0
* The listing on a unit that is already open; output carries on after it.
REPORT(ACTION=SHOW, UNIT=OUTPUT)
DISPLAY "after the listing"
* Tab-delimited text: a tab between cells, a newline after each row.
REPORT(ACTION=SHOW, FORMAT=TSD, UNIT=OUTPUT)
DISPLAY "after the text export"
* HTML: texts are escaped.
REPORT(ACTION=SHOW, FORMAT=HTML, UNIT=OUTPUT)
DISPLAY "after the HTML export"
* The unit word may be given in any case.
REPORT(ACTION=SHOW, FORMAT=free, UNIT=output)
* Without a unit or window the report is shown on the output.
REPORT(ACTION=SHOW)
* The data formats take a number without a picture of its own exactly (the
* listing shows it with six decimals); a number with a picture as it shows.
REPORT(ACTION=DEFINE)
REPORT(ATROW=1,ATCOL=1) 1.23E-9 123456789.125
REPORT(ATROW=2,ATCOL=1) 1.23E-9 123456789.125
REPORT(ACTION=FORMAT,ATROW=2,PICTURE="*.##")
REPORT(ACTION=SHOW, UNIT=OUTPUT)
REPORT(ACTION=SHOW, FORMAT=CDF, UNIT=OUTPUT)
REPORT(ACTION=SHOW, FORMAT=TSD, UNIT=OUTPUT)
