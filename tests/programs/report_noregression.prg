* REPORT(REGRESSION) needs a stored regression; none has been run.
REPORT(ACTION=DEFINE)
REPORT(REGRESSION, EXTRA=BOTH)
DISPLAY "not reached"
