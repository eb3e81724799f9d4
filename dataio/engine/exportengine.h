// The export engine: writes a list of series to a format. Formats that store
// series one by one implement a SeriesWriter (WriteSeriesBySeries); tabular
// formats implement a CellWriter (core/cellwriters.h) and are driven by
// WriteSeriesTable, which first brings the series onto one calendar.
//
// The series come through two write hooks that the caller installs. The state
// is one static block: one write runs at a time.
#pragma once
#include <cstdint>

#include "core/calendar/calendar.h"
#include "core/report/cellwriters.h"
#include "core/base/entryvec.h"
#include "dataio/engine/importengine.h"

struct SeriesRecord;

// One per series. `value` comes first: a value message (8) points at the item,
// which a writer may read as the double.
struct WriteItem {
  double value = 0;
  CalendarScheme calendar;
  int32_t first = 0, last = 0;            // entries to write
  int32_t data_first = 0, data_last = 0;  // entries that hold data
  EntryValues data;
  bool defined = false;  // false: nothing to write
  char name[kImportNameLength + 1] = {};
};

struct ExportHooks {
  // Fills the item for the next series of the caller's list and, when given,
  // the header's comment lines.
  void (*fetch_series)(WriteItem* item, SeriesHeader* header) = nullptr;
  // Puts the value of an entry into the item.
  void (*fetch_value)(int32_t entry, WriteItem* item) = nullptr;
  // fetch_value reads nothing but the item and what it points at: it may run
  // on worker threads, each with items of its own.
  bool fetch_value_anywhere = false;
  // False gives up before anything is written.
  bool (*pre_check)() = nullptr;
};

struct SeriesWriter {
  void (*begin)(void* handle) = nullptr;
  void (*begin_series)(void* handle, WriteItem* item, const SeriesHeader* header) = nullptr;
  void (*write_value)(void* handle, WriteItem* item) = nullptr;
  void (*end_series)(void* handle, WriteItem* item) = nullptr;
  void (*finish)(void* handle) = nullptr;
};

// Passed through to the cell writer (its format argument is `format`; the rest
// it reads from the export state). Values per block: 0 no block breaks, with
// the header line and the series names; n > 0 a block break every n values and
// neither header line nor names; -1 none of them.
struct CellWriterOptions {
  char format[16] = {};
  int32_t width = 0;
  int32_t per_block = 0;
};

struct ExportState {
  ExportHooks hooks;
  int64_t observations = 0;  // lines (by observation) or values a line of the table
  CalendarScheme common;     // the table's calendar
  const CellWriterOptions* options = nullptr;  // of the table being written
};
ExportState& Export();

void WriteSeriesBySeries(int32_t count, const SeriesWriter& writer, void* handle);
void WriteSeriesTable(int32_t count, CellWriter writer, OutputTarget& out, const CellWriterOptions* options);

// Write hooks over workspace series (those of COPY): each series gets the
// calendar given, its first and last entries are the range's ends or, where
// an end is unset, the ends of the entries that hold data; a series with no
// data and an unset end has nothing to write. Values outside the data are
// missing. `header` (optional) fills the comment lines of series `index`.
void InstallSeriesListWriteHooks(SeriesRecord* const* series, int32_t count, int32_t first, int32_t last,
                                 const CalendarScheme& calendar,
                                 void (*header)(int32_t index, SeriesHeader* out) = nullptr);
