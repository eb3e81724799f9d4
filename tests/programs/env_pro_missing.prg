* A procedure library that cannot be opened is reported once, and the run goes on
ENV PRO=no_such_library.src
DISPLAY "after"
