* DEDIT of a native data file of N series of 200 values, STORE of one more
* series and SAVE. native_add.setup.py writes the file as big.orig; each run
* starts from a copy of it put on the disk first, as the base program does,
* so that the own time is that of DEDIT, STORE and SAVE.
COMPUTE [INTEGER] N = 100000
ALLOCATE 200
SET EXTRA = T*0.25
DOS "cp big.orig big.mol && sync"
DEDIT big.mol
STORE EXTRA
SAVE
QUIT
