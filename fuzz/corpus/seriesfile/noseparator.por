


 A
 Annual Data From 1990:01 To 1991:01

=====
   1990:01 1 2
