// The instructions of the data subsystem, attached to their rows of the
// instruction table.
#pragma once

void RegisterDataInstructions();
// The readers that the file-dialog import (ImportDataFile) offers by file
// type: text tables, Lotus, Excel and dBase. RegisterDataInstructions calls it.
void RegisterTableImportFormats();
// The readers of whole series from a file (ReadSeriesFile) by data format
// code: PRN and delimited text, DIF, Lotus, dBase, portable, native, Excel.
// RegisterDataInstructions calls it.
void RegisterSeriesFileReaders();
