* Too few labels on the card.
ALLOCATE 2 10
LABELS 1 2
# "ONE"
DISPLAY "not reached"
