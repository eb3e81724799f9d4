* A series without any valid value has no range.
ALLOCATE 1 10
DECLARE INTEGER S E
INQUIRE(SERIES=1) S E
DISPLAY "not reached"
