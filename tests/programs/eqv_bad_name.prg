* A name must begin with a letter.
ALLOCATE 1 10
EQV 1
2X
DISPLAY "not reached"
