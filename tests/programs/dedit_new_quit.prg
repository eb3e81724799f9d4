DEDIT(NEW) old.mol
QUI
