* DEB(INS) lists how often each instruction row has run.
COMPUTE X = 1
COMPUTE X = X+1
DISPLAY X
DEB(COM,SYM,ACT,EXE=0)
DEB(NOCOM,NOSYM,NOACT,NOINS)
DEB(INS)
