* A negative number of complex series.
FREQUENCY -2 16
DISPLAY "not reached"
