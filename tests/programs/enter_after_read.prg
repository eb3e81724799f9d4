* ENTER takes its values from the lines after the statement that runs it,
* also when a READ from another unit ran just before, in a loop and in a
* procedure as typed.
DECLARE INTEGER J K L
OPEN RU rd.txt
DO I=1,2
  READ(UNIT=RU) J
  ENTER K L
  DISPLAY "loop" I J K L
END DO
11 12
21 22
PROCEDURE READENTER
READ(UNIT=RU) J
ENTER K
DISPLAY "procedure" J K
END
REWIND RU
@READENTER
31
@READENTER
32
READ(UNIT=RU) J
ENTER K
41
DISPLAY "typed" J K
