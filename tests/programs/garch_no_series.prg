* GARCH without a dependent series stops before anything runs.
ALLOCATE 10
SET Y = SIN(T)
GARCH 1 10
