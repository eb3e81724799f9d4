* a TO b in lists of series and integers stands for every member between them.
ALLOCATE 6
SET A = 1
SET B = 2
SET C = 3
LABELS A TO C
# "first" "second" "third"
DOFOR [SERIES] S = A TO C
DISPLAY %L(S) S(1)
END DOFOR
EQV A TO B
ALPHA BETA
DISPLAY %L(A) %L(B) %L(C)
DOFOR I = 1 TO 3 7 TO 8
DISPLAY(HOLD) I
END DOFOR
DISPLAY
