* The data of the order_values workload, without its sort.
COMPUTE [INTEGER] N = 10000000
ALLOCATE N
SET X = T*SIN(T)
DISPLAY X(N)
