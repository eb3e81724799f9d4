* Variables from the instruction's lines, a file and the answers file, and
* back out in free format and binary.
DECLARE RECT A(2,3)
ENTER A
1 2 3
4 5 6
WRITE A
* ENTER(VAR): the values of one line, continued with $.
DECLARE VECTOR W
ENTER(VAR,ENTRIES=NW) W
1 2 3 $
4 5
DISPLAY NW W(5)
* Seven numbers over three lines fill a vector of dimension 7.
DECLARE VECTOR V
OPEN DATA seven.txt
READ(VAR) V
DISPLAY %ROWS(V) V(1) V(7)
* Fewer values than variables: STATUS 0, the last variable keeps its value.
DECLARE REAL A1 B1 C1
COMPUTE C1 = 99
INPUT(STATUS=K) A1 B1 C1
10 20
DISPLAY K A1 B1 C1
DECLARE STRING S
DECLARE INTEGER N
DECLARE LABEL L
ENTER N S L
5 "a string" lab
DISPLAY N S L
WRITE N S A1
* Binary: an integer, a real and a string, written and read back.
OPEN(BINARY) COPY out.bin
WRITE(FORMAT=BINARY,UNIT=COPY) N A1 S
CLOSE COPY
OPEN DATA good.bin
READ(FORMAT=BINARY) N A1 S
DISPLAY N A1 S
* An answer that fails the check is refused; the next one is taken.
DECLARE REAL X
COMPUTE X = 1
QUERY(PROMPT="A positive number",VERIFY=X>0,STATUS=QS) X
DISPLAY QS X
QUERY(PROMPT="A positive number",VERIFY=X>0,STATUS=QS,ERROR="Must be positive") X
DISPLAY QS X
QUERY(PROMPT="No answer left",STATUS=QS) X
DISPLAY QS X
* A string length past the end of the file.
OPEN DATA bad.bin
READ(FORMAT=BINARY) S
