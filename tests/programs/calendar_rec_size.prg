* The calendar vector holds nine integers.
DECLARE VECTOR[INTEGER] R(8)
CALENDAR(REC=R)
DISPLAY "not reached"
