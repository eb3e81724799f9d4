* The questions of a save, answered from the answers file: a version-3 file
* changed and saved is converted on YES (its old bytes kept as .b30); changes
* left unsaved at the end are saved on YES.
CALENDAR(Q) 2019 1
ALLOCATE 2020:4
SET X = T
SET Y = 2*T
DEDIT(NEW,V3) old3.mol
STORE X
SAVE
QUIT
DEDIT old3.mol
STORE Y
SAVE
CATALOG(FULL)
QUIT
DEDIT old3.mol
CATALOG
SET Z = 3*T
STORE Z
