* Writes N series of 200 values into a new native data file (DEDIT(NEW),
* STORE, SAVE) and reads them back (DATA(FORMAT=MOL)); the sums of three
* series must come back exact. native_trip.setup.py writes the SOURCE files.
* RESULT TOLERANCE 1e-15
COMPUTE [INTEGER] N = 10000
ALLOCATE 200
SOURCE make.src
DEDIT(NEW) big.mol
SOURCE trip.src
SAVE
QUIT
SOURCE empty.src
OPEN DATA big.mol
DATA(FORMAT=MOL) /
SOURCE result.src
