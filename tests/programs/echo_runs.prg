* The echo of lines read in runs from the file: names, numbers, '$' in
* names, quotes and continuations, ';', a line longer than an output line,
* and an error in the middle of a line of a block.
COMPUTE S = 0.0
COMPUTE [REAL] TT = 1.5
DO I=1,2
 COMPUTE S = S + 12.25*TT
 COMPUTE S = S + $
   3.5
 COMPUTE   S=S*0.5;COMPUTE TT = TT+1
 COMPUTE S = S + 0.1234567890123456789
 COMPUTE S = S + 123456789012345.5
 COMPUTE S = S + 1.e3
 COMPUTE S = S + 1.5e-3 + 00.50 + .25
 COMPUTE S = (S + 2)/3 ^ 2
 DISPLAY "A$B" S
END DO
COMPUTE [REAL] LONGNAMEISHEREXX = 2.5
COMPUTE LONGNAMEISHEREXX = LONGNAMEISHEREXX*0.25
DISPLAY S TT LONGNAMEISHEREXX
ENV NOECHO
COMPUTE S = S + 1.25
ENV ECHO
cOmPuTe s = s + 0.5
DISPLAY *.################ S
DO I=1,1
 COMPUTE S = S + 1.5+1.5+1.5+1.5+1.5+1.5+1.5+1.5+1.5+1.5+1.5+1.5+1.5+1.5+1.5+1.5+1.5+1.5+1.5+1.5+1.5+1.5+1.5+1.5+1.5+1.5+1.5+1.5+1.5+1.5+1.5+1.5+1.5+1.5+1.5+1.5+1.5+1.5+1.5+1.5+1.5+1.5+1.5+1.5+1.5+1.5+1.5+1.5+1.5+1.5+1.5+1.5+1.5+1.5+1.5+1.5+1.5+1.5+1.5+1.5+1.5+1.5+1.5+1.5+1.5+1.5+1.5+1.5+1.5+1.5+1.5+1.5+1.5+1.5+1.5+1.5+1.5+1.5+1.5+1.5
 COMPUTE S = S                                                                                                                                                                                                                                                                                                            + 1.25
END DO
DISPLAY *.######## S
DO I=1,1
 COMPUTE S = S + 1.5
 COMPUTE S = S + UNDEFINEDNAME*2 + 3
END DO
