* The data of the order_ranks workload, without its ranks.
COMPUTE [INTEGER] N = 10000000
ALLOCATE N
SET X = T*SIN(T)
DISPLAY X(N)
