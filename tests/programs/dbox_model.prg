* A dialog built control by control and run from the answers file: its
* listing, then the values the answers leave in the variables.
DECLARE INTEGER L C M P OK
DECLARE VECTOR[STRING] NAMES(3)
COMPUTE NAMES(1) = "alpha"
COMPUTE NAMES(2) = "beta"
COMPUTE NAMES(3) = "gamma"
COMPUTE L = 1
DBOX(ACT=DEF,TIT="Model")
DBOX(STE="Lags")
DBOX(EDI,SPE=SAM,VER=L>0) L
DBOX(CHE="Constant",DEF=1) C
DBOX(RAD="OLS") M
DBOX(RAD="GLS")
DBOX(RAD="ML",DEF=2)
DBOX(POP,STR=NAMES,DEF=2) P
DBOX(ACT=RUN,STA=OK)
DISPLAY L C M P OK
* The verify expression refuses 0: the alert, the field keeps its value,
* and the next answer is taken.
DBOX(ACT=DEF,TIT="Model")
DBOX(STE="Lags")
DBOX(EDI,SPE=SAM,VER=L>0,INI) L
DBOX(ACT=RUN,STA=OK)
DISPLAY L OK
* The definition went with its run: adding to it now is an error.
DBOX(EDI) L
