* EQV names series by the lines that follow; LABELS relabels them from a card.
ALLOCATE 3 10
EQV 1 2 3
GDP
CONS INV2
COMPUTE CONS(2) = 7.5
DISPLAY CONS(2)
* Naming a series again by its own name is allowed.
EQV 2
CONS
LABELS 1 2
# "GROSS" "CONSUMPTION"
* Extra labels on the card are ignored with a warning.
LABELS 3
# "INVESTMENT" "SPARE"
DISPLAY CONS(2)
