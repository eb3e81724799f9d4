* EQV reads names from the input, which compiled code cannot do.
ALLOCATE 1 10
PROCEDURE NAMEIT
EQV 1
END
@NAMEIT
DISPLAY "not reached"
