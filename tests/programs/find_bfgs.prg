* BFGS with difference derivatives: where forward ones make the step look done,
* about 3e-4 short of (1, 1), central ones carry it to the minimum.
NONLIN X1 X2
COMPUTE X1 = -1.2, X2 = 1.0
FIND(MET=BFG) MIN (1-X1)^2+100*(X2-X1^2)^2
END
DISPLAY ##.## X1 X2
*
* A quadratic: the inverse Hessian diag(0.5, 0.125) gives the standard errors.
NONLIN A B
COMPUTE A = 0.0, B = 0.0
FIND(MET=BFG,STD,VCV) MIN (A-1)^2+4*(B+2)^2
END
DISPLAY ##.#### %BETA %STDERRS
*
* MAX reports the maximum itself; a starting inverse Hessian from HES.
DECLARE SYMMETRIC H(2,2)
COMPUTE H(1,1) = 0.5, H(2,1) = 0.0, H(2,2) = 0.125
COMPUTE A = 3.0, B = 3.0
FIND(MET=BFG,HES=H,NOPRINT) MAX 10-(A-1)^2-4*(B+2)^2
END
DISPLAY %FUNCVAL %ITERS %CONVERGED ##.#### A B
*
* Powell's badly scaled function: near the solution a forward difference
* errs by more than the gradient, and the search goes on with central ones.
NONLIN X Y
COMPUTE X = 0.0, Y = 1.0
FIND(MET=BFG,ITE=1000,NOPRINT) MIN (10000*X*Y-1)^2+(EXP(-X)+EXP(-Y)-1.0001)^2
END
DISPLAY %CONVERGED ###.#### X*1E5 Y
