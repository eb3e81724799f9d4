* SOURCE from a procedure or a loop runs the file, then the code goes on.
ALLOCATE 5
DECLARE SERIES X Y
PROCEDURE LOAD
SOURCE sets.src
DISPLAY "after the file" X(5) Y(5)
END
@LOAD
* Inside a loop, a file that compiles and runs a loop, calls a procedure it
* defines, and returns early from a file it sources itself.
DECLARE REAL A B
COMPUTE B = 0
PROCEDURE PASSES N
TYPE INTEGER N
DO K=1,N
  SOURCE loop.src
  DISPLAY "pass" K A B
END DO
END
@PASSES 2
* With a key for scrambled files, a plain file is read as plain text.
SET X = 0
SOURCE(KEY="secret",STATUS=S) sets.src
DISPLAY S X(3)
* A file that leaves a block open cannot go on into the code.
PROCEDURE OPENS
SOURCE open.src
DISPLAY "not reached"
END
@OPENS
