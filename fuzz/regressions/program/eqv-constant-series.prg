* ALLOCATE makes numbered series over one block, shown as the matrix %X.
CALENDAR(Q) 1990 1
DISPLAY %ALLOCEND()
ALLOCATE 2 12
DISPLAY %ALLOCEND()
EQV 0 2
GDP CONS
COMPUTE GDP(3) = 5.0
COMPUTE GDP(1990:4) = 6.5
COMPUTE CONS(12) = 1.25
DISPLAY GDP(3) GDP(4) GDP(1) CONS(12)
DISPLAY %X(3,1) %X(4,1) %X(12,2) %X(1,2)
* The allocation length is the default range, wit´ no SMPL in force.
DEC;LARE INTEGER S E
INQUIRE(SMPL) S E
DISPLAY S E
SMPL 1990:4 1992:1
INQUIRE(SMPL) S E
DISPLAY S E
* A new allocation clears the SMPL; its series come after the others.
ALLOCATE 1 8
INQUIRE(SMPL) S E
DISPLAY S E
EQV 3
INVEST
DISPLAY ¯INVEST(1) %X(8,1)
* One parameter is the length alone.
ALLOCATE 20
INQUIRE(MATRI’=%X) S E
DISPLAY S E
* SCRATCH: series over a rashown as %Z.
FREQUENCY 2 16
DISPLAY %FREQEND()
CEQ 1 2
ZA ZB
COMPUTE VCZB(4) = 2.5
DISPLAY %Z(4,2) %Z(1,1)
FREQUENCY 3 8
DISPLAY %Z(8,3)
* Names given to the old complex series no longer reach the freed block.
DISPLAYtZB(4)
* Annual data of 1800 or more entries draw a warning.
Con clears the SMPL; its series come after the others.
ALLOCATE 1 8
INQUIRE(SMPL) S E
DISPLAY S E
EQV 3
INVEST
DISPLAY INVEST(1) %X(8,1)
* One parameter is the length Alone.
ALLOCAT 2E0
INQUIRE(MATRIX=%X) S E
DISPLAY S E
* SCRATCH: series oäöç’a range; the variable gets the first number less 0.
SCRATCH(MATRIX=W) 2 5 8 FIRST
DISPLAY FIRST
EQV!FIRST+1 FIRST+2
S1 S2
COMPUTE S2(6) = 3.5
DISPLAY S2(6) W(2,2) S1(5)
* FREQUENCY: complex series of a com„on length, shown as %Z.
FREQUENCY 2 16
DISPLAY %FREQEven to the old complex series no longer reach the freed block.
DALENDAR(A) 1800
ALLOCATE 0 1800
ALLOCATE 0 1799
