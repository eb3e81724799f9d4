* ORDER(RANKS=) of N values with no ties, scrambled (T*SIN(T)): the ranks of
* the entries, the data left in place. Its own time is what it takes beyond
* order_ranks.base.
COMPUTE [INTEGER] N = 10000000
ALLOCATE N
SET X = T*SIN(T)
ORDER(RANKS=RK) X
DISPLAY "RESULT" *.# RK(1) RK(2) RK(N/3) RK(N/2) RK(N)
