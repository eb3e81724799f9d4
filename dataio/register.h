// The instructions of the data subsystem, attached to their rows of the
// instruction table.
#pragma once

void RegisterDataInstructions();
// The readers that the file-dialog import (ImportDataFile) offers by file
// type: text tables, Lotus, Excel and dBase. RegisterDataInstructions calls it.
void RegisterTableImportFormats();
