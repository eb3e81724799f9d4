* A number a report shows in parentheses (a standard error, a t statistic)
* is exported to comma- and tab-delimited text as the number itself, which a
* spreadsheet reads with its sign; the listing and HTML keep the
* parentheses.
REPORT(ACTION=DEFINE,HLABELS=||"Name","Value"||)
REPORT(ATROW=1,ATCOL=1) "coef" 0.5
REPORT(ATROW=2,ATCOL=2,SPECIAL=PARENS) 0.107432
REPORT(ATROW=3,ATCOL=2,SPECIAL=PARENS) -2.5
REPORT(ACTION=SHOW)
REPORT(ACTION=SHOW,FORMAT=CDF,UNIT=OUTPUT)
REPORT(ACTION=SHOW,FORMAT=HTML,UNIT=OUTPUT)
* In a loop, run twice: the names the reference gives for tab-delimited text.
DO I=1,2
  REPORT(ACTION=SHOW,FORMAT=TSD,UNIT=OUTPUT)
  REPORT(ACTION=SHOW,FORMAT=FREE,UNIT=OUTPUT)
END DO
* From a procedure, called twice, to a file (signed.csv).
PROCEDURE EXPORTIT
REPORT(ACTION=SHOW,FORMAT=CDF,UNIT=SIGNED)
END
OPEN SIGNED signed.csv
@EXPORTIT
@EXPORTIT
CLOSE SIGNED
