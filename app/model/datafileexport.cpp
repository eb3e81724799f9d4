/*
 * Writes chosen series of a data file to an outside file. The native type 101 is copied by the
 * session itself; the other types map to a format code and go through the export engine, which
 * pulls from two hooks. The hooks are plain functions, so the series and the cursor sit in
 * file-level variables that must be filled and reset before the write starts.
 */
#include "app/model/datafileexport.h"

#include <algorithm>
#include <cstring>

#include "app/model/serieslist.h"
#include "core/base/missing.h"
#include "core/io/dataformats.h"
#include "core/io/iounits.h"
#include "dataio/editing/datasession.h"
#include "dataio/engine/engineflags.h"
#include "dataio/engine/exportengine.h"
#include "dataio/instructions/datashared.h"

namespace {
// The series being written: read whole before the write starts, so the
// value hook reads nothing but memory.
struct FileSeries {
  DataFileSeriesInfo info;
  std::vector<double> values;
};
std::vector<FileSeries> g_series;
size_t g_next = 0;

// Each call hands out one series and moves the cursor on. Past the end the item stays freshly
// cleared. The item points into g_series, so the vector must not change while the write runs.
void FetchSeries(WriteItem* item, SeriesHeader* header) {
  *item = WriteItem{};
  if (g_next >= g_series.size()) return;
  FileSeries& s = g_series[g_next++];
  item->calendar = s.info.calendar;
  std::strncpy(item->name, s.info.name.c_str(), kImportNameLength);
  // The offset counts from zero, entries from one: offset 4 with three values gives entries 5 to
  // 7. An empty series ends one before its start and stays undefined.
  item->first = item->data_first = s.info.offset + 1;
  item->last = item->data_last = s.info.offset + static_cast<int32_t>(s.values.size());
  item->defined = !s.values.empty();
  if (item->defined) item->data = EntryValues{s.values.data(), item->first, item->last};
  if (header) {
    const int n = std::clamp(s.info.comment_count, 0, 2);
    for (int k = 0; k < n; ++k)
      std::strncpy(header->comments[k], s.info.comments[k].c_str(), kHeaderCommentLength - 1);
    header->comment_count = static_cast<int16_t>(n);
  }
}

// Entries outside a series' own range come out as missing.
void FetchValue(int32_t entry, WriteItem* item) {
  item->value = item->data.Covers(entry) ? item->data[entry] : MissingValue;
}
}  // namespace

bool ExportDataFileSeries(DataFileSession& session, const std::vector<int32_t>& records, const std::string& path,
                          int file_type, bool (*organize)()) {
  if (file_type == 101) {
    session.WriteSeriesTo(path, records);
    return true;
  }
  return ExportDataFileSeriesAs(session, records, path, SeriesExportFormat(file_type), organize);
}

bool ExportDataFileSeriesAs(DataFileSession& session, const std::vector<int32_t>& records, const std::string& path,
                            int code, bool (*organize)()) {
  if (code == 0 || !datainstr::CanWriteSeries(code)) return false;
  DataEngineFlags& flags = DataEngine();
  // These settings belong to the engine, not to this call, and are not put back afterwards.
  if (code == dataformat::kDbase) {
    flags.by_variable = false;
    flags.dates = true;
  } else if (code != dataformat::kPortable && code != dataformat::kNative && organize && !organize()) {
    // Series-by-series formats have no table to organise.
    return false;
  }
  g_series.clear();
  for (int32_t r : records) g_series.push_back({session.Entry(r), session.ReadSeries(r)});
  g_next = 0;
  // Declared before the scope, so it is destroyed after it: the write scope ends first, then the
  // series are dropped and the unit closed, on an early return too.
  struct Release {
    ~Release() {
      g_series.clear();
      if (IOUnit* u = FindIOUnit("EXPORT", kFindIfHasFile)) CloseIOUnit(u);
    }
  } release;
  AssignIOUnitFile("EXPORT", path.c_str(), 0);
  datainstr::UnitWriteScope scope("EXPORT", datainstr::SeriesFormatMode(code), code);
  if (!scope.unit()) return false;
  ExportHooks& hooks = Export().hooks;
  hooks = ExportHooks{};
  hooks.fetch_series = FetchSeries;
  hooks.fetch_value = FetchValue;
  hooks.fetch_value_anywhere = true;
  datainstr::WriteSeriesToUnit(scope, code, static_cast<int32_t>(g_series.size()), datainstr::SeriesTableChoices{});
  return true;
}
