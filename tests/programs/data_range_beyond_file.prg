* A range far longer than the data file can fill is refused before storage
* is made for it.
OPEN DATA three.txt
DATA(ORG=OBS) 1 3 A
DISPLAY A(3)
OPEN DATA three.txt
DATA(ORG=OBS) 1 2000000000 A
