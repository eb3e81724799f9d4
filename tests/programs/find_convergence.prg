* FIND's convergence claims and its BFGS covariance on real data; reference
* values from tests/estimation/data/make_realdata.R (R 4.2.2).
*
* After the forward-difference pass the metric is carried on with central
* differences: at (1, -2) the inverse Hessian [[8, -1], [-1, 2]] / 15 gives
* the standard errors 0.7302967 and 0.3651484.
NONLIN A B
COMPUTE A = 0.0, B = 0.0
FIND(MET=BFG,STD,NOPRINT) MIN (A-1)^4+(A-1)^2+4*(B+2)^2+(A-1)*(B+2)
END
DISPLAY %CONVERGED ABS(%STDERRS(1)/0.7302967-1)<=0.02 ABS(%STDERRS(2)/0.3651484-1)<=0.02
*
* The logit of am on wt (mtcars): glm's standard errors 4.5097061, 1.4364158.
ALLOCATE 32
OPEN DATA mtcars.csv
DATA(FORMAT=PRN,ORG=OBS) / AM WT
DECLARE REAL LOGL
NONLIN B0 B1
COMPUTE B0 = B1 = 0.0
FIND(MET=BFG,STD,NOPRINT) MAX LOGL
  SSTATS / AM*(B0+B1*WT)-LOG(1+EXP(B0+B1*WT))>>LOGL
END
DISPLAY %CONVERGED ABS(%FUNCVAL+9.5880424037225414)<=1.0E-7
DISPLAY ABS(%STDERRS(1)/4.5097061047497125-1)<=0.05 ABS(%STDERRS(2)/1.4364157843209175-1)<=0.05
*
* Rosenbrock: converged with a limit of 37 iterations, so with any more.
NONLIN X1 X2
DECLARE INTEGER LIMIT
DO LIMIT = 35,41
  COMPUTE X1 = -1.2, X2 = 1.0
  FIND(MET=BFG,ITE=LIMIT,NOPRINT) MIN (1-X1)^2+100*(X2-X1^2)^2
  END
  DISPLAY LIMIT %CONVERGED %ITERS
END DO LIMIT
*
* A criterion of 1e-10 on the union logit (CPS1985): beyond what the
* differences reach, so no convergence is claimed; the estimates are glm's.
ALLOCATE 534
OPEN DATA cps1985.csv
DATA(FORMAT=PRN,ORG=OBS) / WAGE EDUC EXPER FEMALE SOUTH UNION
SET LW = LOG(WAGE)
NONLIN C0 C1 C2 C3 C4 C5
COMPUTE C0 = C1 = C2 = C3 = C4 = C5 = 0.0
FIND(MET=BFG,CVCRIT=1.0E-10) MAX LOGL
  SET Z = C0+C1*LW+C2*EDUC+C3*EXPER+C4*FEMALE+C5*SOUTH
  SSTATS / UNION*Z-LOG(1+EXP(Z))>>LOGL
END
DISPLAY %CONVERGED %CVCRIT>1.0E-10 ABS(%FUNCVAL+230.14384086520474)<=1.0E-9
DISPLAY ABS(C1-1.0353731500339778)<=1.0E-6 ABS(C4+0.70024429488711293)<=1.0E-6
*
* An objective without a minimum: the simplex runs to its limit and says so.
NONLIN A B
COMPUTE A = 1.0, B = 1.0
FIND(MET=SIMPLEX,NOPRINT) MIN A+B
END
DISPLAY %CONVERGED
