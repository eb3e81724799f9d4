DISPLAY "echoed"
ENV NOECHO
DISPLAY "not echoed"
ENV ECHO
ENV COL=200
DISPLAY "echoed again"
* Echo switched inside a line, and inside compiled blocks.
ENV NOECHO; DISPLAY "quiet line"; ENV ECHO; DISPLAY "loud again"
DO I=1,2
 DISPLAY I
 ENV NOECHO
END DO
DISPLAY "after the loop"
ENV ECHO
DO I=1,1 ; ENV NOECHO ; END DO ; DISPLAY "after a one-line loop"
ENV ECHO
* An error while echo is off shows the end of the line read so far.
ENV NOECHO
COMPUTE VERYLONGNAME = 1 + 2 + 3 + 4 + 5 + * 6
