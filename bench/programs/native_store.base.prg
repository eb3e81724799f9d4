* native_store without the STORE and SAVE: the series are made.
COMPUTE [INTEGER] N = 10000
ALLOCATE 200
SOURCE make.src
