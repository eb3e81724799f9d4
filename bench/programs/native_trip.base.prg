* native_trip without the native data file: the series are made and summed.
COMPUTE [INTEGER] N = 10000
ALLOCATE 200
SOURCE make.src
