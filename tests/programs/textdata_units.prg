* Units and input sources: opening at once, appending, capture, rewind,
* aliases and nested SOURCE files.
OPEN(IMMEDIATE,WRITE,STATUS=K) COPY r.txt
DISPLAY K
ALLOCATE 3
SET X = T
COPY / X
OPEN(APPEND) COPY r.txt
COPY(FORMAT=CDF) / X
* Capture: on, off, and on again into the same file.
CAP cap.txt
DISPLAY "captured 1"
CAP(OFF)
DISPLAY "not captured"
CAP
DISPLAY "captured 2"
CAP(OFF)
* Reading a unit twice: a second read carries on
* from the next line, a rewind starts again.
OPEN DATA nums.txt
DATA 1 3 A
DATA 1 3 B
REWIND DATA
DATA 1 3 C
DISPLAY A(1) B(1) C(1)
* An alias: DATA2 reads what DATA reads.
CHANGE DATA2 DATA
REWIND DATA2
DATA(UNIT=DATA2) 1 2 D
DISPLAY D(2)
SOURCE(STATUS=S1) inner.src
DISPLAY "after the sources" S1
SOURCE(STATUS=S3) missing.src
DISPLAY S3
