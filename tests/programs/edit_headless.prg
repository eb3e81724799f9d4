* Editing series needs the windowed program: EDIT is read whole, names and
* option, and is not available here.
DEDIT(NEW) f.mol
EDIT(MOD) Q1 M2
