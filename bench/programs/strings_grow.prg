* One string grown by N appends of ten characters (ten million characters at
* the full size): each append costs about its own length, not the string's,
* so the bench also runs it at twice N and compares the two own times.
* GROWTH 2 AT MOST 2.5
COMPUTE [INTEGER] N = 1000000
COMPUTE [STRING] S = ""
DO I=1,N
 COMPUTE S = S + "0123456789"
END DO
DISPLAY "RESULT" %STRLEN(S)
