* A filter's result series holds the filter's values over the whole range:
* the entries its lags cannot reach are missing, also when the result
* series held values before (an earlier filter's, or the input's own level
* when it is differenced in place).
ALLOCATE 40
SET X 1 40 = 100+0.5*T+3*SIN(2*%PI*T/12)
FILTER(TYPE=SPENCER,TRUNCATE) X / SP
STATISTICS(NOPRINT) SP
DISPLAY "truncated ends" %NOBS
FILTER(TYPE=SPENCER) X / SP
STATISTICS(NOPRINT) SP
DISPLAY "over the truncated ones" %NOBS SP(7) SP(8) SP(33) SP(34)
* A range past the first entry: only its own unreachable entries change.
SET MA = 1.0
FILTER(TYPE=FLAT,WIDTH=5) X 11 30 MA
DISPLAY "range 11 to 30" MA(10) MA(11) MA(12) MA(13) MA(28) MA(29) MA(30) MA(31)
* Differenced in place: the first entry has no difference.
SET Y 1 6 = T*T
DIF Y
PRINT / Y
* The same in a loop, twice over one result series.
DO I=1,2
  FILTER(TYPE=HENDERSON,WIDTH=5) X / H
  STATISTICS(NOPRINT) H
  DISPLAY "loop" I %NOBS
  SET H = 0.0
END DO I
