// Import into a native data file (the data-file windows' Import and the data
// editor's Import menu): every series of an outside file read whole through
// the import engine, then stored in one replacement of the data file.
#pragma once
#include <cstdint>
#include <string>

#include "core/calendar/calendar.h"

class DataFileSession;

// File types of the "Import Data" dialog, in order.
inline constexpr int kSeriesImportTypes[] = {105, 101, 110, 103, 104, 102, 106};
// The data format code an import file type reads (0 for none): delimited
// text and PRN the labelled-text reader, the others their own.
int SeriesImportFormat(int file_type);

// What a table's organisation dialog shows and sets.
struct ImportLayout {
  int32_t rows = 0, columns = 0;  // found by the reader
  bool by_variable = false;       // each row a series (across the page)
  int32_t header_lines = 0;       // lines before the names
  int32_t footer_lines = 0;       // lines at the end that are no data
  int32_t columns_to_process = 0;
};

struct ImportDialogs {
  // Tables other than dBase, once their size is known; false cancels.
  bool (*organize)(ImportLayout* layout) = nullptr;
  // A table without dates: the calendar and start of its series (starting
  // from the calendar given); false cancels.
  bool (*dates)(CalendarScheme* calendar) = nullptr;
};

// Reads every series of the file in the format (a data format code of
// LookupDataFormat) and stores them in the session as one replacement:
// a series of a name the file holds replaces it, the others are appended.
// A read that fails unwinds with its error and stores nothing, as does a
// dialog cancelled (0 returned). Returns the number of series stored.
int32_t ImportIntoDataFile(DataFileSession& session, const std::string& path, int code,
                           const ImportDialogs& dialogs = {});
