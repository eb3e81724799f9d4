* Changing an item needs its number.
USE(ACT=DEF,TIT="Run",ID=1) 1<<"First"
USE(ACT=MOD,ENA=NO) *
