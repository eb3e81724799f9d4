// What the series instructions (transformations, statistics, correlations)
// share: reading their parameter slots and options, series values over a
// range, and showing their reports.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/base/entryvec.h"
#include "core/workspace/ranges.h"
#include "core/report/report.h"
#include "core/workspace/series.h"

struct SeriesRecord;

namespace seriesinstr {

constexpr uint16_t kRealSeriesType = 0x42;
constexpr uint16_t kIntegerSeriesType = 0x41;

bool SlotGiven(int n);
// The series of slot n, null when omitted.
SeriesRecord* SlotSeries(int n);
int32_t SlotInteger(int n, int32_t fallback);
// Slots n and n + 1 as the range's ends, unset when omitted; a reversed
// range given in full is error 511, a start before entry 1 error 505 (with
// the verb and the series' name).
EntryRange SlotRange(int n, const SeriesRecord* series, const char* verb = "Using");
// The series (complex ones with `complex`) listed from slot `first` on, a
// TO b expanded; an omitted or unknown series is error 506.
std::vector<SeriesRecord*> ListedSeries(int first, bool complex = false);

bool Switch(int option);
int32_t IntegerOption(int option, int32_t fallback);
// The text of a STRING option; empty when not given.
std::string TextOption(int option);
// The per-entry code of an expression option, null when not given.
int64_t* CodeOption(int option);
// The series record of a SERIES option set by the instruction, null when not given.
SeriesRecord* SeriesOption(int option);

// The REAL values of the series as an entry-indexed view (read it with
// ViewValueAt): its own storage when it has plain REAL storage, else a
// temporary copy of first..last read entry by entry. The view of storage is
// stale once the series is written over a wider range.
EntryValues SeriesValues(SeriesRecord* series, int32_t first, int32_t last);
// The address of entry first of the series' plain REAL storage when it holds
// every entry first..last; null otherwise.
const double* StorageRun(SeriesRecord* series, int64_t first, int64_t last);
// Temporary doubles over first..last, not initialised.
EntryValues TempValues(int32_t first, int32_t last);
// A temporary copy of first..last.
EntryValues CopySeriesValues(SeriesRecord* series, int32_t first, int32_t last);
// Prepares the series for writing over first..last (error 514 when that
// would run past the last possible entry, 505 when it starts before entry 1).
SeriesSpan PrepareSeriesWrite(SeriesRecord* series, int64_t first, int64_t last);
// Writes the values of the range's used entries, entry t to t + shift, into
// the REAL series, prepared for writing over first + shift .. last + shift.
// The values must not be the series' own storage.
void StoreSeriesValues(SeriesRecord* series, const EntryRange& range, int32_t shift, const EntryValues& values);
// Writes out[0..] to the series at entries 1, 2, ... (count values).
void StoreFromEntryOne(SeriesRecord* series, const double* values, int32_t count);

// The default number of lags for a range of N entries: N / 4 up to 64
// entries, else 2 sqrt(N).
int32_t DefaultLagCount(int64_t N);

// A valid number picture as a printf format; empty when the text is not one.
std::string PictureFormat(const std::string& picture);

// A report table freed when the instruction ends, also by an error.
struct ScopedReport {
  ReportTable table;
  ScopedReport() { ReportInit(table); }
  ~ScopedReport() { ReportFree(table); }
};

// With print on or a window title: the report is shown in the window or on
// the output.
void ShowInstructionReport(ReportTable& table, bool print, const std::string& window);

}  // namespace seriesinstr
