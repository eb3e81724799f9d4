A
 Irregular Data From 1 To 2
==========
 1 1
 2 2