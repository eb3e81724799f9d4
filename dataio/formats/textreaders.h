// The text table readers: free format (numbers in order, names from the
// instruction's list) and PRN (a table with its names and, optionally, a date
// column or line), which also reads comma-delimited files. Both are driven
// by the import engine's table driver over the field scanner.
#pragma once
#include <cstdint>

// Free format: the instruction's range gives the observations of each listed
// series (first..last entries).
void ReadFreeFormatTable(int32_t first, int32_t last);
// PRN and CDF: a file that is not text reads nothing; a header whose width
// cannot be matched with the data is error 1817.
void ReadPrnTable();

// The reader callbacks of the two formats (also the by-field readers of other
// formats may install them).
bool FreeReadOpen();
bool PrnReadOpen();
bool PrnScanLayout();
