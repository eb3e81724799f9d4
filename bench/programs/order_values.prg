* ORDER of N values with no ties, scrambled (T*SIN(T)): the series sorted in
* place. Its own time is what it takes beyond order_values.base.
COMPUTE [INTEGER] N = 10000000
ALLOCATE N
SET X = T*SIN(T)
ORDER X
DISPLAY "RESULT" *.############ X(1) X(2) X(N/3) X(N/2) X(N)
