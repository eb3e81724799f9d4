* Matrix windows run without windows: an editor is listed and changes
* nothing; a selection window takes one answer line for its SEL vector.
DECLARE RECTANGULAR A
DECLARE VECTOR[INTEGER] S
DECLARE VECTOR[INTEGER] R
DECLARE INTEGER K
COMPUTE A = ||1.0,2.0,3.0|4.0,5.0,6.0|7.0,8.0,9.0||
COMPUTE S = ||3,1,2||
COMPUTE R = ||5,6||
MEDIT
MEDIT(MOD,WIN="Edit me",PRO="Change a cell\\then close") A
DISPLAY A
* Preselected from S and closed unchanged: S as it was.
MEDIT(SEL=S,STY=BYC,INI) A
DISPLAY S
* One cell with nothing picked: S keeps its values.
MEDIT(SEL=S,STY=ONE) A
DISPLAY S
* Rows picked: ascending row numbers.
MEDIT(SEL=R) A
DISPLAY R
* Each row's column; a row without a pick gets 0.
MEDIT(SEL=R,STY=BYR) A
DISPLAY R
* An INTEGER is no array of REAL: the window of A was opened first.
MEDIT A K
DISPLAY "not reached"
