// Export and print of list and table windows through the file dialogs and
// the application printer (the walking of the table is EExportDocument's).
#pragma once
#include "framework/model/export.h"

// The Save dialog titled title over the export types (comma- and
// tab-delimited text, HTML, Lotus, Excel, TeX, dBase; the type of the last
// export first), "Selection Only?" when something is selected, then the
// file. False when cancelled or not written.
bool ExportTableToFile(EExportDocument& doc, const char* title);
// Prints on the application printer; "Printing Interrupted by User" after a
// job the user cancelled. False when nothing was printed.
bool PrintTableDocument(EExportDocument& doc);
