* EQV names series by the lines that follow; LABELS relabels them from a card.
ALLOCATE 3 10
EQV 1 2 3
GDP
CONS INV2
COMPUTE CONS(2) = 7.5
DISPLAY CONS(2) %LABEL(GDP) %LABEL(CONS) %LABEL(INV2)
* Naming a series again by its own name is allowed.
EQV 2
CONS
LABELS GDP CONS
# "GROSS" "CONSUMPTION"
DISPLAY %LABEL(GDP) %LABEL(CONS)
* Labels past the number of series are not read.
LABELS 3
# "INVESTMENT" "SPARE"
DISPLAY %LABEL(INV2) CONS(2)
* Inside a procedure the card is compiled with the code.
PROCEDURE RELABEL
LABELS 1
# "FIRST"
END
@RELABEL
DISPLAY %LABEL(GDP)
* Complex series take labels and names the same way.
FREQUENCY 2 8
CEQ 1 2
ZA ZB
COMPUTE ZB(2) = 1.5
DISPLAY ZB(2) %Z(2,2)
CLABELS ZA
# "SPECTRUM"
DISPLAY %LABEL(ZA) %LABEL(ZB)
