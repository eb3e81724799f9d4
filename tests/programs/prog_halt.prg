DISPLAY "before"
HALT DONE
DISPLAY "not shown"
