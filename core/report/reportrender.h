// Turning a report table into text: column fitting, cell rendering, the
// plain-text listing, export through the cell writers, extremes and sorting.
#pragma once
#include <cstdint>
#include <string>

#include "core/report/cellwriters.h"
#include "core/report/report.h"

struct IOUnit;

enum : int { kReportAlignLeft = 0, kReportAlignRight = 1, kReportAlignCentre = 2, kReportAlignDecimal = 5 };
enum : int { kReportValueText = 0, kReportValueReal = 1, kReportValueInteger = 2, kReportValueEmpty = 3 };

struct ReportRendered {
  std::string text;
  double value = 0.0;
  int alignment = kReportAlignCentre;
  int value_kind = kReportValueEmpty;
  bool shown = true;  // false for a cell set aside
};

// One column, or all with kReportAllColumns.
void ReportFitColumnWidths(ReportTable& table, int32_t column);
// Renders one cell; the answer is false for a cell with ReportFlagAside.
// With exact, a real cell without a format of its own renders its value's
// shortest exact text (as a data file takes it) instead of "%lf".
bool ReportFormatCell(const ReportTable& table, int32_t row, int32_t column, ReportRendered* out,
                      bool exact = false);

// Plain-text listing: on a unit (null: the current output), to a target, or as a string.
void ReportPrint(ReportTable& table, IOUnit* unit);
void ReportPrint(ReportTable& table, OutputTarget& out);
std::string ReportListing(ReportTable& table);

// Export formats with a writer here; others are registered by the data formats.
struct ReportWriterEntry {
  CellWriter writer = nullptr;
  bool binary = false;
  // Numbers as the listing shows them (HTML, TeX); the data formats take a
  // real cell without a format of its own exactly.
  bool listed_numbers = false;
};
ReportWriterEntry ReportWriterForFormat(int format_code);
void RegisterReportWriter(int format_code, CellWriter writer, bool binary);

// Sends the table through a writer (begin, header row, rows, end, close),
// its cells rendered as ReportFormatCell with exact renders them.
void ReportWriteTable(const ReportTable& table, CellWriter writer, OutputTarget& out, bool exact = false);
// Writes the table in a format. False when no writer exists for the format;
// a target that failed to take the output is run-time error 1808.
bool ReportExport(ReportTable& table, int format_code, OutputTarget& out);

bool ReportFindExtreme(const ReportTable& table, int32_t r1, int32_t r2, int32_t c1, int32_t c2, bool largest,
                       int32_t* out_row, int32_t* out_column);
// Orders the rows by the real values of a column, non-real and missing cells first.
void ReportSortRows(ReportTable& table, int32_t column);
