* Declining to create a missing file leaves no file to save.
DEDIT missing.mol
SAV
