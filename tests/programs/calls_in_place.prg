* FUNCTIONs whose calls run in place (plain arguments, a body that takes no
* temporary) give what their twins give, which a STRING local keeps off that
* path: whatever the arguments from call to call, LOCALs, calls inside calls
* and larger expressions, and a definition that changes between calls.
FUNCTION ADD A B
COMPUTE ADD = A + B
END
FUNCTION ADDG A B
LOCAL STRING T
COMPUTE ADDG = A + B
END
FUNCTION MIX X K
TYPE INTEGER K
COMPUTE MIX = X*0.5 - K
END
FUNCTION MIXG X K
TYPE INTEGER K
LOCAL STRING T
COMPUTE MIXG = X*0.5 - K
END
FUNCTION SQ K
TYPE INTEGER SQ K
COMPUTE SQ = K*K
END
FUNCTION SQG K
TYPE INTEGER SQG K
LOCAL STRING T
COMPUTE SQG = K*K
END
FUNCTION LOCU X
LOCAL REAL U
COMPUTE LOCU = X + U
END
FUNCTION LOCN X
LOCAL INTEGER N
COMPUTE N = N + 1
COMPUTE LOCN = X + N
END
* Arguments of every kind, one call after another: REAL values, INTEGERs
* for REAL parameters, missing values.
COMPUTE S = 0.0, SG = 0.0, [INTEGER] KI = 0, KIG = 0
COMPUTE NM = 0.0, NMG = 0.0
DO I=1,12
 COMPUTE V = %IF(I/3*3 == I, %NA, I*0.25)
 COMPUTE R = ADD(S, V), RG = ADDG(SG, V)
 COMPUTE NM = NM + %IF(ADD(V, 1) > 0, 0.0, 1.0) + %IF(ADD(%NA, I) > 0, 0.0, 1.0)
 COMPUTE NMG = NMG + %IF(ADDG(V, 1) > 0, 0.0, 1.0) + %IF(ADDG(%NA, I) > 0, 0.0, 1.0)
 COMPUTE S = ADD(S, I), SG = ADDG(SG, I)
 COMPUTE W = MIX(I, I), WG = MIXG(I, I), U = MIX(V, 2*I), UG = MIXG(V, 2*I)
 COMPUTE KI = KI + SQ(I), KIG = KIG + SQG(I)
 DISPLAY I R RG S SG W WG U UG
END DO
DISPLAY "missing" NM NMG "squares" KI KIG
* Calls inside calls and inside a larger expression.
COMPUTE S = 1.0, SG = 1.0
DO I=1,5
 COMPUTE S = 2*ADD(S, I) - ADD(1, 2)/3 + ADD(ADD(S, 1), ADD(0.5, MIX(S, I)))
 COMPUTE SG = 2*ADDG(SG, I) - ADDG(1, 2)/3 + ADDG(ADDG(SG, 1), ADDG(0.5, MIXG(SG, I)))
END DO
DISPLAY "nested" S SG
* LOCALs start missing and zero at each call.
COMPUTE S = 0.0
DO I=1,4
 COMPUTE S = S + LOCN(I)
END DO
DISPLAY "locals" LOCU(1) LOCU(2) LOCN(5) S
* A FUNCTION that calls one run in place, and one that calls itself.
FUNCTION OUTER X
COMPUTE OUTER = ADD(X, 1)*2
END
FUNCTION SUMTO N
TYPE INTEGER N
COMPUTE SUMTO = %IF(N > 0, ADD(N, SUMTO(N-1)), 0)
END
DISPLAY "outer" OUTER(3) OUTER(OUTER(1)) "sumto" SUMTO(10)
* A definition that changes between calls.
DO I=1,2
 DISPLAY "before" ADD(I,10)
END DO
FUNCTION ADD A B
COMPUTE ADD = A - B
END
DO I=1,2
 DISPLAY "after" ADD(I,10)
END DO
* An error inside a body run in place names the function's line.
COMPUTE [INTEGER] K = 0
DO I=1,3
 COMPUTE K = K + SQ(I*30000)
END DO
DISPLAY "not reached" K
