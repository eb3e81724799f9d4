* A weekly calendar needs year, month and day.
CALENDAR(W) 1999 12
DISPLAY "not reached"
