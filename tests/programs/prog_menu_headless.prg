DO I=1,1
MENU "Pick"
 CHOICE "one"
  DISPLAY "one"
 CHOICE "two"
END MENU
DISPLAY "after menu"
END DO
