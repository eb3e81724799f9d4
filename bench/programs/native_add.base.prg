* native_add without the DEDIT, STORE and SAVE: the series and the copy.
COMPUTE [INTEGER] N = 100000
ALLOCATE 200
SET EXTRA = T*0.25
DOS "cp big.orig big.mol && sync"
