// Series read whole from an outside file: each series the format's reader
// finishes is handed back with its name, calendar, values and comments. The
// DEDIT working list (STORE(CONVERT=...)) and the data-file windows' Import
// both read through it.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/calendar/calendar.h"

struct ImportedSeries {
  std::string name;
  CalendarScheme calendar;
  int32_t offset = 0;  // entries of the calendar before the first value
  std::vector<double> values;
  std::vector<std::string> comments;
};

struct SeriesFileRead {
  // The calendar the series of an undated source get (a dated source keeps
  // its own).
  CalendarScheme undated;
  // Asked for every valid series name (invalid ones are warning 113 and
  // skipped); null takes them all.
  std::function<bool(const char* name)> wanted;
  // Each series once the reader has finished it, in the reader's order.
  std::function<void(ImportedSeries&&)> take;
  // Optional: asked once a table is found to carry no dates, with the
  // undated calendar above (or, for rows labelled by consecutive years, an
  // annual calendar from the first); what it leaves there becomes the
  // series' calendar (entry 1 its start). False gives the read up.
  std::function<bool(CalendarScheme* calendar)> choose_undated;
};

// Installs the import hooks that collect whole series (ResetImportState
// first, then these; the caller may add an after_open1 hook or set other
// engine state afterwards).
void InstallSeriesFileHooks(SeriesFileRead how);

// The readers of the formats read from a unit (data format codes of
// LookupDataFormat): registered by the data subsystem.
using SeriesFileReader = void (*)();
void RegisterSeriesFileReader(int code, SeriesFileReader read);
bool ReadsSeriesFile(int code);
// Runs the format's reader over the readers' current unit with the hooks
// installed; false for a code no reader takes.
bool ReadSeriesFile(int code);
