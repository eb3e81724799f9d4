* ENV PRO= reads the procedure library at once, typed or from a block or a
* loop: its statements run before the next statement, its procedures are defined.
ENV PRO=plib.src
@PLIBHELLO 1
BEGIN
  ENV PRO=plib.src
  DISPLAY "after, in a block"
END
@PLIBHELLO 2
DO I=1,2
  ENV PRO=plib.src
  DISPLAY "after, pass" I
END DO
@PLIBHELLO 3
* a library that cannot be opened is reported before the next statement
BEGIN
  ENV PRO=no_such_library.src
  DISPLAY "after the missing library"
END
