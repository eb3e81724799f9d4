* Linear rational-expectations models solved by QZ: closed forms, and a
* model with two lags and two leads against a SciPy ordqz transcription of
* the solver (make_dsg_reference.py).
ALLOCATE 10
SET Y = 0.0
SET X = 0.0
SET Z = 0.0
SET W = 0.0
* No leads: the solution is the equation itself.
FRML F1 Y = 0.5*Y{1}
GROUP M1 F1
DSG(MODEL=M1,A=G,F=H,Z=C) Y
DISPLAY G H C
* A forward-looking identity driven by an AR(1): states X, Z and X's lead.
FRML(IDENTITY) FX X = 0.5*X{-1}+Z
FRML FZ Z = 0.9*Z{1}
GROUP M2 FX FZ
DSG(MODEL=M2,A=G,F=H,Z=C) X Z
DISPLAY "X, Z" %ROWS(G) %COLS(H) ABS(G(1,2)-1.636363636363636)<1.0E-12 ABS(G(3,2)-1.472727272727273)<1.0E-12 $
  ABS(G(2,2)-0.9)<1.0E-12 ABS(H(1,1)-1.818181818181818)<1.0E-12 ABS(H(2,1)-1.0)<1.0E-12 $
  ABS(H(3,1)-1.636363636363636)<1.0E-12
DISPLAY "columns 1 and 3" ABS(G(1,1))+ABS(G(2,1))+ABS(G(3,1))+ABS(G(1,3))+ABS(G(2,3))+ABS(G(3,3))<1.0E-12
* Two lags and two leads.
FRML F7 X = 0.5*X{2}+0.2*X{-2}
GROUP M7 F7
DSG(MODEL=M7,A=G,F=H) X
DISPLAY "lead 2" %ROWS(G) ABS(G(1,2)-0.5635083268962907)<1.0E-12 ABS(G(4,2)-0.3175416344814572)<1.0E-12 $
  ABS(G(3,2))<1.0E-12 ABS(H(1,1)-1.1270166537925816)<1.0E-12 ABS(H(4,1)-0.6350832689629147)<1.0E-12
* A constant: at the starting values, or around the steady state.
FRML F2 Y = 1+0.5*Y{1}
GROUP M3 F2
DSG(MODEL=M3,A=G,Z=C,EXP=NONE) Y
DISPLAY "no expansion" G C
DSG(MODEL=M3,A=G,Z=C,EXP=LINEAR,STEADY=S,CVCRIT=1.0E-12) Y
DISPLAY "linear" G C S %CONVERGED
* Log-linear: W = 3 W{1}^0.25 has the steady state 3^(4/3).
FRML F4 W = 3*W{1}^0.25
GROUP M4 F4
DSG(MODEL=M4,A=G,F=H,EXP=LOG,STEADY=S) W
DISPLAY "log" ABS(S(1)/4.326748710922225-1)<1.0E-10 ABS(G(1,1)-0.25)<1.0E-10 $
  ABS(H(1,1)/0.2311204247835449-1)<1.0E-10
* A steady-state search cut short.
DSG(MODEL=M4,A=G,EXP=LOG,ITERATIONS=2) W
DISPLAY %CONVERGED
* A unit root: no stable solution unless the cutoff admits it.
FRML F5 Y = Y{1}
GROUP M5 F5
DSG(MODEL=M5,A=G,F=H,Z=C) Y
DISPLAY G H C
DSG(MODEL=M5,A=G,CUT=1.0001) Y
DISPLAY G
* An explosive forward-looking equation has many stable solutions.
FRML F6 X = 2*X{-1}
GROUP M6 F6
DSG(MODEL=M6,A=G,F=H,Z=C) X
DISPLAY G(1,1) H(2,1) C(1)
* A shift far from the current period.
FRML F8 X = X{-1000000}
GROUP M8 F8
DSG(MODEL=M8,A=G) X
