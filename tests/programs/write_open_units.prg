* WRITE to an opened unit goes after what the unit was given before, until
* CLOSE: repeated, in a loop, between DISPLAYs, to two units at once, binary
* and through a FORTRAN-style format.
DECLARE REAL A B C
COMPUTE A = 1.5, B = 2.5, C = 3.5
OPEN COPY abc.txt
WRITE(UNIT=COPY) A
WRITE(UNIT=COPY) B
WRITE(UNIT=COPY) C
CLOSE COPY
OPEN LOOPED loop.txt
DO K=1,3
   WRITE(UNIT=LOOPED) K
END DO K
CLOSE LOOPED
* WRITE before and after DISPLAY to the same unit: each line after the last.
OPEN MIXED mixed.txt
WRITE(UNIT=MIXED) A
DISPLAY(UNIT=MIXED) "displayed"
WRITE(UNIT=MIXED) B
DISPLAY(UNIT=MIXED) "last"
CLOSE MIXED
* Two units written in turns, each to its own file.
DECLARE REAL X
OPEN ONE one.txt
OPEN TWO two.txt
DO K=1,2
   COMPUTE X = A*K
   WRITE(UNIT=ONE) K
   WRITE(UNIT=TWO) X
END DO K
WRITE(UNIT=ONE) C
CLOSE ONE
CLOSE TWO
* Binary values written by two WRITEs read back in one READ.
OPEN(BINARY) COPY ab.bin
WRITE(FORMAT=BINARY,UNIT=COPY) A
WRITE(FORMAT=BINARY,UNIT=COPY) B
CLOSE COPY
DECLARE REAL A2 B2
OPEN(BINARY) DATA ab.bin
READ(FORMAT=BINARY) A2 B2
CLOSE DATA
DISPLAY A2 B2
OPEN COPY fixed.txt
WRITE(UNIT=COPY,FORMAT="(F6.2)") A
WRITE(UNIT=COPY,FORMAT="(F6.2)") B
CLOSE COPY
* Opened again, the file starts afresh; opened to append, it grows.
OPEN COPY abc2.txt
WRITE(UNIT=COPY) A
CLOSE COPY
OPEN COPY abc2.txt
WRITE(UNIT=COPY) C
CLOSE COPY
OPEN(APPEND) COPY abc2.txt
WRITE(UNIT=COPY) A
WRITE(UNIT=COPY) B
CLOSE COPY
* A WRITE that fails leaves the lines written before it.
OPEN COPY kept.txt
WRITE(UNIT=COPY) A
WRITE(UNIT=COPY) B
DECLARE EQUATION EQ
WRITE(UNIT=COPY) EQ
