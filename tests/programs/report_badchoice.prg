* A choice given as a number must be one of its keywords.
REPORT(ACTION=9)
DISPLAY "not reached"
