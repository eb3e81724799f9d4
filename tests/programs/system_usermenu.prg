* User menus: defined, changed, run (the choice in %MENUCHOICE) and removed.
USE(ACT=DEF,TIT="Run",ID=1) 1<<"First" 2<<"Second"
USE(ACT=MOD,ENA=NO) 2
USE(ACT=RUN)
DISPLAY %MENUCHOICE
* A disabled item cannot be chosen.
USE(ACT=RUN)
DISPLAY %MENUCHOICE
* A second menu, with a separator; items are found by number across menus.
USE(ACTION=DEFINE,TITLE="Tools",ID=2) 10<<"Estimate" * 11<<"Forecast"
USE(ACT=MOD,ENA=YES,CHE=YES) 2<<"Second again" 11
USE
DISPLAY %MENUCHOICE
* Defining a menu again with its ID replaces it in place.
USE(ACT=DEF,TIT="Start",ID=1) 3<<"Third"
USE(ACT=RUN)
DISPLAY %MENUCHOICE
* Unanswered, a menu is cancelled: 0.
USE(ACT=REM,ID=2)
USE(ACT=RUN)
DISPLAY %MENUCHOICE
* With no menu left, RUN has nothing to wait for.
USE(ACT=REM)
COMPUTE %MENUCHOICE = 5
USE(ACT=RUN)
DISPLAY %MENUCHOICE
