// The import of a data file chosen in a file dialog (the data-file window and
// the wizards): a private unit over the file and the reader of its format.
#pragma once
#include <cstdio>

struct IOUnit;

// File-type codes of the file dialogs.
enum ImportFileCode : int {
  kImportLotus = 102,
  kImportCommaText = 103,
  kImportTabText = 104,
  kImportExcel = 105,
  kImportDBase = 106,
  kImportPrn = 110,
};

using ImportOpenFn = bool (*)();
using ImportCloseFn = void (*)();
// A format reader offers its open callback for the codes it reads, its
// second step (where the dates are, how many observations, their calendar)
// and what releases the reader's own state when a reading ends.
void RegisterImportFormat(int code, ImportOpenFn open, ImportOpenFn layout = nullptr, ImportCloseFn close = nullptr);
// The second step of the code's reader and its release; null for a code no
// reader takes (or a reader without one).
ImportOpenFn ImportLayoutStep(int code);
ImportCloseFn ImportCloseStep(int code);

// Prepares `unit` (its file name set to the chosen file) as the data unit
// "Data Import" over the stream: text codes keep the stream, the others reopen
// the file for binary reading. A text unit gets the file callbacks and is read
// as the current input (EndReadingIOUnit ends that). The format's open
// callback goes to *open. False for a code that no reader takes (nothing
// prepared) or a file that cannot be reopened (the stream is then closed).
bool ImportDataFile(int code, IOUnit* unit, ImportOpenFn* open, FILE* stream);
