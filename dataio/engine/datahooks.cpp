#include "dataio/engine/datahooks.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/base/errors.h"
#include "core/io/fieldtokens.h"
#include "core/base/names.h"
#include "core/workspace/series.h"
#include "core/workspace/symbols.h"
#include "dataio/engine/engineflags.h"

namespace {

struct DataHookState {
  std::vector<SeriesRecord*> listed;
  std::vector<bool> found;
  EntryRange requested;  // the instruction's range, before any end is completed
};
DataHookState g_data;

bool InRange(int32_t entry) { return entry <= Import().range.last; }

bool Excluded(int32_t entry) {
  const uint8_t* m = Import().range.mask.At(entry);
  return m != nullptr && *m == 0;
}

void Store(int32_t entry, ReadItem* item) {
  if (double* v = item->target.At(entry)) *v = item->accumulated;
}

// Entries in range with storage for each, none left out by the sample.
double* StoreRun(ReadItem* item, int32_t first, int32_t last) {
  if (first > last || last > Import().range.last || !Import().range.mask.Empty()) return nullptr;
  double* a = item->target.At(first);
  double* b = item->target.At(last);
  return a && b && b - a == int64_t{last} - first ? a : nullptr;
}

// The target entries whose periods the source's observations cover. A dated
// table may skip periods: its last date decides.
void CoveredBySource(int32_t* first, int32_t* last) {
  const ImportState& s = Import();
  int32_t n = std::min(s.observations, s.observation_bound);
  if (!s.series_by_series && DataEngine().dates && s.scan.count > 0 && IsDatedScheme(s.source) &&
      IsDatedScheme(s.target)) {
    // Not past a date the read will refuse.
    DateRecord end = s.dates_bounded ? s.last_accepted_date : s.scan.previous;
    TargetPeriodDate(&end);
    NormalizeDateToCalendar(&end, s.source);
    if (!s.dates_bounded || s.observation_bound > 0) n = std::max(n, DateToEntry(s.source, end));
  }
  CoveredTargetRange(s.source, s.series_by_series ? s.source_offset : 0, n, s.target, first, last);
}

// The entries values of the source can land on, within the walk's range r:
// storage is made for these only, whatever the range asks.
EntryRange ReachableEntries(const EntryRange& r) {
  const ImportState& s = Import();
  EntryRange reach = r;
  const int mode = ChooseConversionMode(s.source, s.target);
  const int64_t n = std::min(s.observations, s.observation_bound);
  if (mode == kConvertPanel) return reach;
  if (mode == kConvertUndated) {
    // Observations fill the entries one after another from the range's first
    // (a series that starts later in its calendar as much later); entries
    // the sample leaves out are passed over, so they come on top.
    const int64_t first = r.first + int64_t{s.series_by_series ? s.source_offset : 0};
    int64_t last = first + std::max<int64_t>(n, 1) - 1;
    if (const EntryMask& m = r.mask; !m.Empty())
      for (int64_t t = std::max<int64_t>(first, m.first); t <= m.last && t <= last; ++t)
        if (m[t] == 0) ++last;
    reach.first = static_cast<int32_t>(std::min<int64_t>(first, r.last));
    reach.last = static_cast<int32_t>(std::min<int64_t>(last, r.last));
    return reach;
  }
  // Dated observations land on their dates: nothing past the last one.
  int32_t covered_first = 1, covered_last = 0;
  CoveredBySource(&covered_first, &covered_last);
  reach.last = std::min(r.last, std::max(r.first, covered_last));
  return reach;
}

// A column name that no series can have: a built-in function's, or a
// reserved name that is not a series (T, CONSTANT, %BETA ...). Any other
// name defined in the workspace is the user's, refused as it stands. Asked
// only when every column is read (no list).
bool NameHoldsNoSeries(const char* name) {
  constexpr uint16_t kSeriesReal = 0x42;
  SymbolEntry e;
  if (!SymLookup(name, &e, kLookupAll)) return false;
  return e.kind == kSymBuiltinFunction || (e.reserved && !(SymIsVariableKind(e.kind) && e.type == kSeriesReal));
}

}  // namespace

void InstallDataHooks(SeriesRecord* const* listed, int32_t count, const EntryRange& range) {
  g_data.listed.assign(listed, listed + (count > 0 ? count : 0));
  g_data.found.assign(g_data.listed.size(), false);
  g_data.requested = range;
  ImportState& s = Import();
  s.hooks = ImportHooks{};
  s.hooks.select_series = SelectListedSeries;
  s.hooks.before_series = PrepareListedTarget;
  s.hooks.store_value = Store;
  s.hooks.target_run = StoreRun;
  s.hooks.target_in_range = InRange;
  s.hooks.skip_target = Excluded;
  // A list names the series read: the other columns keep their names, unread.
  s.hooks.name_taken = g_data.listed.empty() ? NameHoldsNoSeries : nullptr;
  s.range = range;
  s.wanted = static_cast<int32_t>(g_data.listed.size());
}

bool SelectListedSeries(ReadItem* item) {
  const char* token = TrimFieldToken();
  SeriesRecord* series = nullptr;
  if (!g_data.listed.empty()) {
    for (size_t i = 0; i < g_data.listed.size(); ++i) {
      if (!g_data.found[i] && NameEqual(token, SeriesGetName(g_data.listed[i])) &&
          std::strlen(token) <= static_cast<size_t>(kNameLength)) {
        g_data.found[i] = true;
        series = g_data.listed[i];
        break;
      }
    }
  } else {
    char name[kFieldTokenMax + 1];
    std::strcpy(name, token);
    if (std::strlen(name) <= static_cast<size_t>(kNameLength) && IsValidSeriesName(name))
      series = SeriesFindOrCreateByName(name);
    else
      ReportWarning(113, token);
  }
  StrCopyN(item->name, token, kImportNameLength);
  item->weight = 0;
  item->record = series;
  item->skip = series == nullptr;
  if (series && !Import().series_by_series) PrepareListedTarget(item);
  return series != nullptr;
}

void PrepareListedTarget(ReadItem* item) {
  ImportState& s = Import();
  auto* series = static_cast<SeriesRecord*>(item->record);
  if (!series) return;
  EntryRange r = g_data.requested;
  if (r.first == kRangeUnset && r.last == kRangeUnset) {
    // The whole source: the target entries its observations cover (1 to the
    // count when either calendar is undated). Entries before the first can
    // hold nothing.
    int32_t first = 1, last = 0;
    CoveredBySource(&first, &last);
    if (first < 1) first = 1;
    if (last < first) {
      item->skip = true;
      return;
    }
    r.first = first;
    r.last = last;
  }
  // A range longer than the file can fill gets storage for what it can: the
  // reading still walks the whole range (and reports where the data end),
  // but no entry the file cannot reach is made.
  const bool both_ends = r.first >= 1 && r.last >= r.first;
  EntryRange store = both_ends ? ReachableEntries(r) : r;
  item->target = SeriesPrepareWrite(series, &store).As<double>();
  item->skip = false;
  // The walk keeps the whole range.
  if (both_ends) {
    store.first = r.first;
    store.last = r.last;
  }
  s.range = store;
}

bool SelectListedItem(int32_t index) {
  if (index < 0 || static_cast<size_t>(index) >= g_data.listed.size()) return false;
  const char* name = SeriesGetName(g_data.listed[static_cast<size_t>(index)]);
  SetFieldToken(name, std::strlen(name));
  return true;
}

void ReportUnreadSeries() {
  for (size_t i = 0; i < g_data.listed.size(); ++i)
    if (!g_data.found[i]) ReportWarning(1830, SeriesGetName(g_data.listed[i]));
}

std::vector<std::string> ListedSeriesNames() {
  std::vector<std::string> names;
  for (SeriesRecord* s : g_data.listed) names.emplace_back(SeriesGetName(s));
  return names;
}
