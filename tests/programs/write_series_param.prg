* A series passed to a procedure is refused by WRITE there too.
ALLOCATE 3
SET S = T*1.25
PROCEDURE SOUT A
TYPE SERIES A
WRITE(UNIT=UA) A
END
OPEN UA never.txt
@SOUT S
