


 A
 3-Year Data From 1990:01