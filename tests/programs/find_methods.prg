* The simplex (the default) and the genetic search.
NONLIN X Y
COMPUTE X = 0.0, Y = 0.0
FIND(NOPRINT) MIN (X-3)^2+(Y+1)^2
END
DISPLAY ##.#### X Y %CONVERGED
COMPUTE X = 0.0, Y = 0.0
FIND(MET=GEN,ITE=300,NOPRINT) MIN (X-3)^2+(Y+1)^2
END
DISPLAY ##.#### X Y %CONVERGED
*
* Roots: none for X*X+1, the square root of 2 for X*X-2.
NONLIN X
COMPUTE X = 1.0
FIND ROOT X*X+1
END
COMPUTE X = 1.0
FIND(MET=BFG,NOPRINT) ROOT X*X-2
END
DISPLAY ##.#### X %FUNCVAL<0.001
*
* A body computes what the expression needs; a brace on the FIND line opens it.
NONLIN P
COMPUTE P = 0.1, LOGL = 0.0
FIND(MET=BFG,NOPRINT) MAX LOGL {
  COMPUTE LOGL = 7*LOG(P)+3*LOG(1-P)
}
DISPLAY ##.#### P LOGL
*
* The objective sums over a series.
ALLOCATE 5
SET W 1 5 = T*T
NONLIN M
COMPUTE M = 0.0, SS = 0.0
FIND(MET=BFG,NOPRINT) MIN SS
  SST 1 5 (W-M)^2>>SS
END
DISPLAY ##.#### M SS
*
* FIND inside a procedure, with a local parameter, called from a loop.
PROCEDURE CENTRE TARGET
TYPE REAL TARGET
LOCAL REAL Z
NONLIN Z
COMPUTE Z = 0.0
FIND(MET=BFG,NOPRINT) MIN (Z-TARGET)^2
END
DISPLAY ##.#### TARGET Z
END
DO K=1,3
  EXECUTE CENTRE K*1.5
END DO
