* A variable the instruction sets cannot be a default.
DECLARE INTEGER K
DEF MES(STY=YES,STA=K)
DISPLAY "not reached"
