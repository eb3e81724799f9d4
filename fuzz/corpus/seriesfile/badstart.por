


 A
 Quarterly Data From 99999999999:7 To 1

==========
   1990:01 1 2 3 4 5
