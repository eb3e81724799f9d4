* Assigning equation number 0 (no equation) to an equation variable is an error.
DECLARE EQUATION E1 E
COMPUTE E = 0
DISPLAY "not reached"
