* A name given to a deleted series is an error when used, not a missing value.
ALLOCATE 1 4
EQV 1
GDP
SET GDP = T
REL GDP
DISPLAY GDP(2)
