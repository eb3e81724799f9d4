* write_csv.prg without the writing: the set-up whose time is taken off.
COMPUTE [INTEGER] N = 1000000
ALLOCATE N
SET C1 = 100 + 15*SIN(T*0.7)
SET C2 = SIN(T)*SIN(T)
SET C3 = 1.0E6*COS(T*0.3)
SET C4 = T
SET C5 = 10*EXP(SIN(T*0.01))
SET C6 = 0.001*SIN(T*1.3)
SET C7 = T/100
SET C8 = 0.25*T
SET C9 = 5 + COS(T*0.11)
SET C10 = EXP(COS(T*0.017))
