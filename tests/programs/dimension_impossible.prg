* An array no memory holds: the message names the request, on a line of
* its own after the statement's echo.
DECLARE RECTANGULAR A
DIMENSION A(2000000000,2000000000)
DISPLAY "not reached"
