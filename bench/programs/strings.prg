* String building: N appends, the text kept under 255 characters.
COMPUTE [INTEGER] N = 1000000
COMPUTE [STRING] S = ""
COMPUTE [INTEGER] K = 0
DO I=1,N
 COMPUTE S = S + "ab"
 IF %STRLEN(S) >= 250
  COMPUTE S = "", K = K + 1
END DO
DISPLAY K %STRLEN(S)
