* A negative number of series.
ALLOCATE -1 10
DISPLAY "not reached"
