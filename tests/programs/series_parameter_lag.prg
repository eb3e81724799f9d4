* A series parameter written with the lag {0} is the series itself, in every
* instruction that takes series: STATISTICS, PRINT, a list of series and
* DISPLAY, typed, in a DOFOR over series numbers (where S{0} is how the
* number is read as its series), in a procedure and twice; a range that
* starts past entry 1 and a SMPL with a gap.
CALENDAR(Q) 1990 1
ALLOCATE 1992:4
SET X = T*T
SET Y = 100-T
STATISTICS(NOPRINT) X{0}
DISPLAY %NOBS %MEAN
STATISTICS(NOPRINT) X{0} 1990:3 1991:2
DISPLAY %NOBS %MEAN
STATISTICS(NOPRINT) X{0} 1990:3 1991:2
DISPLAY %NOBS %MEAN
SMPL(SERIES=T<>5) 1990:2 1991:4
STATISTICS(NOPRINT) Y{0}
DISPLAY %NOBS %MEAN
SMPL
PRINT 1990:2 1990:4 X{0} Y{+0}
* A DOFOR over series numbers: S is an INTEGER, S{0} its series.
DOFOR S = X Y
  STATISTICS(NOPRINT) S{0} 1991:1 1991:4
  DISPLAY S %MEAN
END DOFOR
PROCEDURE MEANOF SER
TYPE SERIES SER
STATISTICS(NOPRINT) SER{0} 1990:2 *
DISPLAY %NOBS %MEAN
END
@MEANOF X
@MEANOF X
* DISPLAY shows what it shows of the series itself.
DISPLAY X{0}
