* STORE and SAVE of N series of 200 values into a new native data file
* (native_trip without the reading back). Its cost must grow with N alone:
* the bench also runs it at twice N and compares the two own times.
* GROWTH 2 AT MOST 2.2
COMPUTE [INTEGER] N = 10000
ALLOCATE 200
SOURCE make.src
DEDIT(NEW) big.mol
SOURCE trip.src
SAVE
QUIT
