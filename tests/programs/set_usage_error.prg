SET X 1 5 = T
* a SET without its expression
SET X 1 5 =
DISPLAY X(1)
