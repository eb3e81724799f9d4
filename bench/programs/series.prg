* Three series of N entries and the sum of the last.
COMPUTE [INTEGER] N = 10000000
ALLOCATE N
SET X = T
SET Z = X+1
SET Y = 2*X+LOG(Z)
SST / Y>>S
DISPLAY S
