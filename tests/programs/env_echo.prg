DISPLAY "echoed"
ENV NOECHO
DISPLAY "not echoed"
ENV ECHO
ENV COL=200
DISPLAY "echoed again"
