ENV MOL="three.mol"
SAV
QUI
SAV
