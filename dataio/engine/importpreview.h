// The import engine's preview: what a table file holds (its layout, the
// calendar of its dates, the series names) read without storing a value, so
// that a caller can write the instructions that read it. The caller's hooks
// let the user set the organisation, the calendar and the names on the way.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "core/calendar/calendar.h"

// The organisation dialog's subject: rows and columns of the table, series
// in rows or in columns, lines before the table and after it.
struct PreviewLayout {
  int32_t rows = 0;
  int32_t columns = 0;
  bool by_rows = false;
  int32_t header_lines = 0;
  int32_t footer_lines = 0;
};

struct ImportPreviewHooks {
  // The organisation dialog over the table the reader found (the engine's
  // orientation, line and column counts): false cancels. Null: the reader's
  // own layout is kept.
  std::function<bool(const PreviewLayout& found, PreviewLayout* chosen)> organisation;
  // The frequency and start of the data, starting from the calendar the
  // dates gave, or the annual one that year labels of the rows suggest
  // (dates true), or from the caller's default: false cancels.
  std::function<bool(CalendarScheme* calendar, bool dates)> dates;
  // Each series in turn (number from 1): its name as the language reads the
  // header cell, or empty when the file gives none. False stops the reading.
  std::function<bool(const std::string& name, int32_t series)> name;
};

struct ImportPreview {
  CalendarScheme calendar;  // the calendar of the data (after the date hook)
  int32_t last_entry = 0;   // the number of observations
  bool by_rows = false;     // series in rows
  bool dates = false;       // the table carries dates
  int32_t skip_lines = 0;   // lines before the table
};

// Results of ImportPreviewRead.
enum ImportPreviewResult : int { kPreviewRead = 0, kPreviewPlainText = 1, kPreviewFailed = 2 };

// Reads the file at path as the import file type code (importfile.h: 102
// Lotus, 103 and 104 delimited text, 105 Excel, 106 dBase, 110 PRN text).
// kPreviewPlainText when the file is text that the chosen reader cannot take
// as a table; kPreviewFailed when it cannot be opened as that format or a
// hook cancelled. A reader's error is raised as in any reading; the file is
// closed either way.
int ImportPreviewRead(int code, const std::string& path, const ImportPreviewHooks& hooks, ImportPreview* out);

// The organisation dialog the windowed program offers for its imports (the
// data-file window's "Import Format"): installed by the program, null until
// then; readers that preview a file use it when it is there.
using ImportOrganisationDialog = bool (*)(const PreviewLayout& found, PreviewLayout* chosen);
ImportOrganisationDialog& InstalledImportOrganisationDialog();
