* Invalid arguments that are errors rather than missing values.
DISPLAY %STRLEN("ok")
DISPLAY %REGSTART()
DISPLAY "not reached"
