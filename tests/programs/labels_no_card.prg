* LABELS needs its card.
ALLOCATE 1 10
LABELS 1
DISPLAY "not reached"
