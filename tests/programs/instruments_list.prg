* The instrument list: set, listed, added to and dropped from.
ALLOCATE 20
SET X = T
SET W = T*T
INSTRUMENTS(PRINT) CONSTANT X{0 TO 2} W{1}
* Dropping a pair that is not there changes nothing.
INSTRUMENTS(PRINT,DROP) W{3}
INSTRUMENTS(PRINT,DROP) X{1}
INSTRUMENTS(PRINT,ADD) X{1} W X
* Runs of lags, gaps, duplicates and TO between series.
INSTRUMENTS(PRINT) X{1 3 4} W{1 TO 3 5} CONSTANT X X TO W
INSTRUMENTS(ADD,DROP) X
