* Linear programs: min -x1-2x2, x1+x2 <= 4, x1+3x2 <= 6 at (3, 1); the
* multipliers are the changes of the minimum per unit of each b.
DECLARE VECTOR X
COMPUTE C = ||-1.0,-2.0||
COMPUTE A = ||1.0,1.0|1.0,3.0||
COMPUTE B = ||4.0,6.0||
LQPROG X C A B
DISPLAY X %LAGRANGE %FUNCVAL %CONVERGED
* One equality first: min x1+2x2+3x3, x1+x2+x3 = 6, x1 <= 2.
LQPROG(EQU=1,NOPRINT,C=||1.0,2.0,3.0||,A=||1.0,1.0,1.0|1.0,0.0,0.0||,B=||6.0,2.0||) X
DISPLAY X %LAGRANGE %FUNCVAL
*
* Quadratic programs: min x1^2+x2^2-2x1-5x2, x1+x2 <= 2.
DECLARE SYMMETRIC Q
COMPUTE Q = ||2.0|0.0,2.0||
LQPROG X ||-2.0,-5.0|| ||1.0,1.0|| ||2.0|| Q
DISPLAY X %LAGRANGE %FUNCVAL
* x1+x2 = 1 with both variables free.
LQPROG(EQU=1,NNE=0) X ||2.0,-2.0|| ||1.0,1.0|| ||1.0|| Q
DISPLAY X %LAGRANGE %FUNCVAL
*
* A feasible point only, then an iteration limit too short to solve.
LQPROG(FEA) X C A B
LQPROG(ITE=1) X C A B
DISPLAY %CONVERGED
