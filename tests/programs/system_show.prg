* SHOW SERIES lists the series by name, as many to a line as the width allows.
ENV COL=80
SET GDP 1 4 = T
SET CONS 1 4 = 2*T
SET INVEST 1 4 = 3*T
SET EXPORTS 1 4 = T+1
SET IMPORTS 1 4 = T+2
SET RATE 1 4 = 0.05
SHOW SERIES
* A wider output takes seven names a line; a procedure's local series are not listed.
ENV COL=135
ALLOCATE 3 4
PROCEDURE LISTALL
LOCAL SERIES TEMP
SET TEMP 1 4 = 0
SHOW SERIES
END
@LISTALL
* Without a keyword SHOW does nothing; only MEMORY, SERIES and FILES are known.
SHOW
SHOW XYZ
DISPLAY "not reached"
