


 A
 7 Data Data From 2020:02:30 To x
==========
 2020:02:29 1 NA x 1e999

 B
 Daily(9) Data From 2020:1:1
