/*
 * Turns workspace series, given by number, into what the series list offers: row cells, data for a
 * view, two reports, a drag record and an exported file. Numbers go through Listed, so one whose
 * series has since been deleted is skipped or refused. Most paths then take the valid range of the
 * data, and an empty range ends the request with false. ExportSeries works differently: it sets up
 * shared engine flags and write hooks, and puts the flags back when it leaves.
 */
#include "app/model/serieslist.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "core/base/mem.h"
#include "core/base/templevel.h"
#include "core/base/missing.h"
#include "core/calendar/calendar.h"
#include "core/io/iounits.h"
#include "core/report/report.h"
#include "core/report/reportrender.h"
#include "core/workspace/ranges.h"
#include "core/workspace/series.h"
#include "dataio/engine/engineflags.h"
#include "dataio/engine/exportengine.h"
#include "dataio/instructions/datashared.h"
#include "estimation/results/resultsblock.h"
#include "instructions/shared/regressors.h"
#include "numerics/format/reportformat.h"

namespace {

// Numbers can outlive their series, so the bounds and the deleted mark are both checked, and
// callers must handle null.
SeriesRecord* Listed(int32_t number) {
  if (number < 0 || number >= SeriesCount()) return nullptr;
  SeriesRecord* s = SeriesByNumber(number);
  return s != nullptr && !s->deleted ? s : nullptr;
}

// The series and the range of its valid data; null when it has none.
SeriesRecord* WithValidData(int32_t number, EntryRange* range) {
  SeriesRecord* s = Listed(number);
  if (s == nullptr) return nullptr;
  SeriesValidRange(s, range);
  // An inverted range counts as no data too, so callers can rely on last - first + 1 being at
  // least 1.
  return RangeIsInvalid(range) || range->last < range->first ? nullptr : s;
}

}  // namespace

std::vector<int32_t> ListedSeriesNumbers() {
  std::vector<int32_t> numbers;
  for (SeriesRecord* s = SeriesIterBegin(0); s != nullptr; s = SeriesIterNext())
    if (!s->local) numbers.push_back(SeriesGetNumber(s));
  return numbers;
}

std::string SeriesRowCell(int32_t number, int column) {
  SeriesRecord* s = Listed(number);
  if (s == nullptr) return "";
  if (column == 0) return SeriesGetName(s);
  int32_t first = 0, last = 0;
  SeriesGetDefinedRange(s, &first, &last);
  // Column 1 shows the start and later columns the end. Entry 0 stands for no defined range and
  // leaves the cell blank.
  const int32_t entry = column == 1 ? first : last;
  return entry == 0 ? "" : FormatDateLabel(entry, CurrentCalendar, true);
}

bool ViewSeriesOf(int32_t number, ViewSeries* out) {
  EntryRange range;
  SeriesRecord* s = WithValidData(number, &range);
  if (s == nullptr) return false;
  BuildMaskFromSeries(&range, nullptr);
  out->name = SeriesGetName(s);
  out->calendar = CurrentCalendar;
  out->first = range.first;
  // Every slot starts as missing, so entries the range leaves out become gaps and later ones keep
  // their place. For a range of 3 to 7 there are 5 slots, with entry 5 at index 2.
  out->values.assign(static_cast<size_t>(range.last - range.first + 1), MissingValue);
  bool any = false;
  for (int32_t t = range.first; t <= range.last; ++t) {
    if (!RangeUsesEntry(&range, t)) continue;
    const double v = SeriesValueAt(s, t);
    out->values[static_cast<size_t>(t - range.first)] = v;
    any = any || IsValidValue(v);
  }
  // False when no used entry holds a valid value, even though out has been filled by then.
  return any;
}

bool CovarianceReport(ReportTable& table, const std::vector<int32_t>& numbers) {
  const TempPoolLevel scratch;
  // Cleared ahead of the checks, so a refused request does not leave an earlier report in the
  // table.
  ReportInit(table);
  const int32_t n = static_cast<int32_t>(numbers.size());
  if (n == 0) return false;
  std::vector<SeriesLagPair> pairs;
  for (int32_t number : numbers) pairs.push_back({number, 0});
  EntryRange range;
  RangeInitUnset(&range);
  // The order matters: the range is first trimmed to the series, then given its mask, and then
  // entries with missing values are masked out. The count that follows therefore tells whether any
  // entry is left for the covariance.
  TrimRangeToRegressors(&range, pairs.data(), n);
  if (RangeIsInvalid(&range) || range.last < range.first) return false;
  BuildMaskFromSeries(&range, nullptr);
  MaskMissingForRegressors(&range, pairs.data(), n);
  if (RangeCountEntries(&range) <= 0) return false;
  // Holds one triangle with its diagonal: 3 series need 3 * 4 / 2 = 6 values.
  std::vector<double> covariance(static_cast<size_t>(n) * (n + 1) / 2), means(static_cast<size_t>(n));
  ComputeRobustCovariance(covariance.data(), pairs.data(), n, &range, means.data());
  std::vector<char> buffer(static_cast<size_t>(n) * kRegressorLabelSize);
  MakeRegressorLabels(pairs.data(), n, buffer.data());
  std::vector<std::string> labels;
  // The labels lie in slots of equal size, so label i starts at i * kRegressorLabelSize and is
  // read up to its terminator.
  for (int32_t i = 0; i < n; ++i) labels.emplace_back(buffer.data() + static_cast<size_t>(i) * kRegressorLabelSize);
  ReportPutSymmetricMatrix(table, labels, covariance.data(), n, std::nullopt, kSymmetricCorrelationsAbove);
  ReportFitColumnWidths(table, kReportAllColumns);
  return true;
}

bool DataViewReport(ReportTable& table, const std::vector<int32_t>& numbers) {
  ReportInit(table);
  struct Column {
    SeriesRecord* series;
    int32_t first, last;
  };
  std::vector<Column> columns;
  int32_t first = 0, last = -1;
  bool any = false;
  for (int32_t number : numbers) {
    SeriesRecord* s = Listed(number);
    if (s == nullptr) continue;
    EntryRange r;
    SeriesValidRange(s, &r);
    const bool valid = !RangeIsInvalid(&r) && r.first <= r.last;
    // A series without valid data gets the range 1 to 0, which no entry falls in: its column
    // appears with blank cells and does not affect the rows.
    columns.push_back({s, valid ? r.first : 1, valid ? r.last : 0});
    if (!valid) continue;
    // The rows span the union of the ranges: series over 3 to 5 and 4 to 8 give entries 3 to 8,
    // with the second blank in row 0. The first valid series sets both ends, as the starting
    // values are not real bounds.
    first = any ? std::min(first, r.first) : r.first;
    last = any ? std::max(last, r.last) : r.last;
    any = true;
  }
  if (!any) return false;
  ReportDefineColumn(table, 0, 10, '0', "Entry");
  for (size_t k = 0; k < columns.size(); ++k)
    ReportDefineColumn(table, static_cast<int32_t>(k) + 1, 13, '0', SeriesGetName(columns[k].series));
  for (int32_t t = first; t <= last; ++t) {
    const int32_t row = t - first;
    ReportSetText(table, row, 0, ReportFlagLeft, kReportNoSpan, FormatDateLabel(t, CurrentCalendar, true));
    for (size_t k = 0; k < columns.size(); ++k)
      if (t >= columns[k].first && t <= columns[k].last)
        ReportSetReal(table, row, static_cast<int32_t>(k) + 1, ReportFlagRight, SeriesValueAt(columns[k].series, t));
  }
  return true;
}

bool SeriesDragRecordOf(int32_t number, SeriesDragRecord* out) {
  EntryRange range;
  SeriesRecord* s = WithValidData(number, &range);
  if (s == nullptr) return false;
  const EntryValues values = SeriesPrepareRead(s, &range).As<double>();
  if (!values.Covers(range.first)) return false;
  *out = SeriesDragRecord{};
  out->values = values.At(range.first);
  out->count = range.last - range.first + 1;
  // The calendar is restarted at the first valid entry, so that it lines up with the first value
  // handed over, not with workspace entry 1.
  CalendarStartingAt(range.first, CurrentCalendar, &out->calendar);
  // A name longer than the field is cut, and the result is still terminated.
  std::snprintf(out->name, sizeof out->name, "%s", SeriesGetName(s));
  return true;
}

int SeriesExportFormat(int file_type) {
  switch (file_type) {
    case 105: return 12;   // Excel
    case 101: return 8;    // the native data file
    case 102: return 5;    // Lotus
    case 103: return 14;   // comma-delimited
    case 104: return 17;   // tab-delimited
    case 110: return 3;    // PRN
    case 106: return 6;    // dBase
    case 107: return 4;    // DIF
    // No format; ExportSeries refuses on 0 before it touches any unit.
    default: return 0;
  }
}

bool ExportSeries(const std::string& path, int file_type, const std::vector<int32_t>& numbers) {
  const int code = SeriesExportFormat(file_type);
  if (code == 0) return false;
  std::vector<SeriesRecord*> list;
  for (int32_t number : numbers)
    if (SeriesRecord* s = Listed(number)) list.push_back(s);
  const auto count = static_cast<int32_t>(list.size());
  AssignIOUnitFile("EXPORT", path.c_str(), 0);
  // Declared before the write scope, so it is destroyed after it: the scope ends while the unit is
  // still open. It also closes the unit on the early return below.
  struct CloseUnit {
    ~CloseUnit() {
      if (IOUnit* u = FindIOUnit("EXPORT", kFindIfHasFile)) CloseIOUnit(u);
    }
  } close_unit;
  datainstr::UnitWriteScope scope("EXPORT", datainstr::SeriesFormatMode(code), code);
  if (!scope.unit()) return false;
  DataEngineFlags& flags = DataEngine();
  // The flags are also the data-file window's remembered export choices.
  struct KeepFlags {
    DataEngineFlags& flags;
    // The copy is made when keep is created, so that has to happen before the flags are reset.
    // They are restored on leaving the function, including when an exception passes through.
    const DataEngineFlags saved = flags;
    ~KeepFlags() { flags = saved; }
  } keep{flags};
  flags = DataEngineFlags{};
  flags.dates = IsDatedScheme(CurrentCalendar) || CurrentCalendar.structure != kCalendarPlain;
  // The hooks are given a pointer into list, which must stay alive and unchanged until
  // WriteSeriesToUnit returns.
  InstallSeriesListWriteHooks(list.data(), count, kRangeUnset, kRangeUnset, CurrentCalendar);
  datainstr::WriteSeriesToUnit(scope, code, count, datainstr::SeriesTableChoices{});
  return true;
}
