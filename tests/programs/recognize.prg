* Instructions are known by their first three letters; aliases rewrite a few words.
display 1
DISPLAYXYZ 2
Dis 3
EVALUATE X = 2.5
IEVAL K = 7/2
MAT M = ||1,2||
CEV C = 2.0
DISPLAY X K M C
COMPUTE A = 1 ; DISPLAY A ; DISPLAY A+1
EDI Y
DISPLAY "not reached"
