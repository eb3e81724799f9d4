/*
 * Runs a table export from file dialog to written file, and a table print on the application
 * printer. An export asks for the file, then about the selection, and writes under the wait
 * cursor.
 */
#include "framework/win32/exportdoc.h"

#include "framework/model/filetypes.h"
#include "framework/win32/filedialogs.h"
#include "framework/win32/printer.h"
#include "framework/win32/state.h"

bool ExportTableToFile(EExportDocument& doc, const char* title) {
  static int32_t last_type = 103;
  static const int32_t kTypes[] = {103, 104, 108, 102, 105, 111, 106, 0};
  if (BrowseFileAndOpen(nullptr, "", title, kTypes, last_type, 3) <= 0) return false;
  // Reached only after the dialog succeeds, so a cancelled one leaves the starting type of the
  // next export alone.
  last_type = GetLastFileDialogType();
  const bool selection_only = AskSelectionOnly(doc);
  BeginWaitCursor();
  const bool written = ExportTableAs(doc, last_type, CurrentFileName(), selection_only);
  EndWaitCursor();
  return written;
}

bool PrintTableDocument(EExportDocument& doc) {
  ApplPrinter* printer = ApplicationPrinter();
  if (!printer || !doc.PrintTable(printer)) return false;
  printer->PrintAbortMessage();
  return true;
}
