


 A
 12/Year Data From 1990:12 To 1990:12
 c1
 c2
 c3

==========
   1990:09        1        2



 B
 Undated Data From 5 To 9

===============
         5 1 2 3 4 5
