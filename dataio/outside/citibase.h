// Citibase/DRI data sets: a directory file "citi.dir" naming the highest name
// of each key file, and per key file a text key (name, record), an index of
// 84-byte records and a data file of 4-byte floats. The folder is the
// variable MOLV_CITIBASE (unset or empty: the current folder); file names
// match in any case.
#pragma once

// DATA(FORMAT=CITIBASE): reads the listed series.
void ReadCitibaseData();
