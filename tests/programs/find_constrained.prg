* BFGS under an equality: min (X1-1)^2+(X2-2)^2 with X1+X2 = 1 from 0 is
* (0, 1), where the multiplier of the row is -2; each iteration traced.
NONLIN X1 X2 X1+X2==1.0
COMPUTE X1 = 0.0, X2 = 0.0
FIND(MET=BFG,CVC=1.0E-8,TRA) MIN (X1-1)^2+(X2-2)^2
END
DISPLAY ABS(X1)<=1.0E-5 ABS(X2-1.0)<=1.0E-5 ABS(%LAGRANGE(1)+2.0)<=1.0E-5 %CONVERGED
*
* MAX of the negated objective: the multiplier of the maximised function.
COMPUTE X1 = 0.0, X2 = 0.0
FIND(MET=BFG,CVC=1.0E-8,NOPRINT) MAX -(X1-1)^2-(X2-2)^2
END
DISPLAY ABS(%LAGRANGE(1)-2.0)<=1.0E-5
*
* A row that is violated at the start and dropped once it stops binding:
* x <= 3 from 5 ends at the free minimum 2 with multiplier 0; standard
* errors from the inverse Hessian with no active row.
NONLIN X X<=3.0
COMPUTE X = 5.0
FIND(MET=BFG,CVC=1.0E-8,STD) MIN (X-2)^2
END
DISPLAY ABS(X-2.0)<=1.0E-5 %LAGRANGE %CONVERGED
