* OPEN, CLOSE and CHANGE inside a file run by SOURCE: the line after each is
* read, and a file that INPUT is switched to is read from its first line.
CALENDAR(Q) 2019 1
ALLOCATE 2019:4
SOURCE units.src
PRINT / A B C D E
CLEAR A B
* The same from a loop and a procedure of a SOURCE file, and one level deeper.
SOURCE code.src
OPEN OTHER other.txt
SOURCE change.src
DISPLAY "back at the top"
* OPEN INPUT hands the rest of the run to the file, as at the top level.
SOURCE input.src
DISPLAY "not read"
