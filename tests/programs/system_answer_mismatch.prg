* An answer line that is no button of the box is an error, not a guess.
MES(STY=YES) "Drop the outliers?"
DISPLAY "not reached"
