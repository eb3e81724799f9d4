* hp_filter.prg without the filter: the set-up whose time is taken off.
COMPUTE [INTEGER] N = 1000000
ALLOCATE N
SET Y = SIN(T/100.0)*10 + 0.001*T + COS(T*0.37)
