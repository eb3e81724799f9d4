* A missing file created on request is written by the first SAV, empty
* as it is; so is a new version-3 file.
DEDIT missing.mol
SAV
DEDIT(NEW,V3) new3.mol
SAV
QUI
