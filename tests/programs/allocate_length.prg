* A length of 0.
ALLOCATE 2 0
DISPLAY "not reached"
