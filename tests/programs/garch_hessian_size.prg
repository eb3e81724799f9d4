* A start inverse Hessian must be k x k for the k parameters (here 4).
ALLOCATE 50
SET Y = SIN(T*T)
DECLARE SYMMETRIC HI(3,3)
COMPUTE HI = %IDENTITY(3)
GARCH(HES=HI) 1 50 Y
