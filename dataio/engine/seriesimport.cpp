#include "dataio/engine/seriesimport.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>

#include "core/base/errors.h"
#include "core/base/missing.h"
#include "core/base/names.h"
#include "core/io/fieldtokens.h"
#include "dataio/engine/importengine.h"

namespace {

SeriesFileRead g_how;
// A series being read. Missing values past those kept are only counted: a
// long gap between two dates, met one entry at a time, is filled in one step
// when a value follows or the series ends.
struct OpenSeries : ImportedSeries {
  size_t length = 0;  // entries met
};
// The series being read, by the reader's item (a table reads them side by
// side); handed back and freed when finished.
std::vector<std::unique_ptr<OpenSeries>> g_open;

bool IsTheMissingValue(double v) { return std::memcmp(&v, &MissingValue, sizeof v) == 0; }

std::map<int, SeriesFileReader>& Readers() {
  static std::map<int, SeriesFileReader> readers;
  return readers;
}

// The series keep the source's calendar when it is dated.
void TakeSourceCalendar() {
  ImportState& s = Import();
  s.target = IsDatedScheme(s.source) || s.source.structure != kCalendarPlain ? s.source : g_how.undated;
}

bool SelectSeries(ReadItem* item) {
  char name[kFieldTokenMax + 1];
  StrCopyN(name, TrimFieldToken(), kFieldTokenMax);
  StrCopyN(item->name, name, kImportNameLength);
  item->skip = true;
  if (std::strlen(name) > 16 || !IsValidSeriesName(name)) {
    ReportWarning(113, name);
    return false;
  }
  if (g_how.wanted && !g_how.wanted(name)) return false;
  auto series = std::make_unique<OpenSeries>();
  series->name = name;
  item->record = series.get();
  g_open.push_back(std::move(series));
  item->skip = false;
  return true;
}

void StoreValue(int32_t entry, ReadItem* item) {
  auto* s = static_cast<OpenSeries*>(item->record);
  // The series keeps its place: its values start after the offset.
  if (s) entry -= s->offset;
  if (!s || entry < 1) return;
  const size_t need = static_cast<size_t>(entry);
  s->length = std::max(s->length, need);
  if (s->values.size() < need) {
    if (IsTheMissingValue(item->accumulated)) return;
    // Grown by half the room at a time: a series read entry by entry is
    // copied about twice in all; FinishSeries gives back what is left over.
    const size_t room = s->values.capacity();
    if (need > room) s->values.reserve(std::max(need, room + std::max<size_t>(16, room / 2)));
    s->values.resize(need, MissingValue);
  }
  s->values[need - 1] = item->accumulated;
}

void FinishSeries(ReadItem* item, const CalendarScheme&, const SeriesHeader* header) {
  auto* s = static_cast<OpenSeries*>(item->record);
  if (!s) return;
  item->record = nullptr;
  const auto found = std::find_if(g_open.begin(), g_open.end(), [&](const auto& p) { return p.get() == s; });
  if (found == g_open.end()) return;
  std::unique_ptr<OpenSeries> own = std::move(*found);
  g_open.erase(found);
  own->values.resize(own->length, MissingValue);
  own->values.shrink_to_fit();
  own->calendar = Import().target;
  if (header && header->comment_count > 0)
    for (int c = 0; c < std::min<int>(header->comment_count, 2); ++c)
      own->comments.emplace_back(header->comments[c], strnlen(header->comments[c], kHeaderCommentLength));
  if (g_how.take) g_how.take(std::move(static_cast<ImportedSeries&>(*own)));
}

}  // namespace

void InstallSeriesFileHooks(SeriesFileRead how) {
  g_how = std::move(how);
  g_open.clear();
  ImportState& s = Import();
  s.compaction = kConvertCopy;
  s.target = g_how.undated;
  s.range.first = 1;
  s.range.last = INT32_MAX;
  s.hooks = ImportHooks{};
  s.hooks.select_series = SelectSeries;
  s.hooks.target_in_range = [](int32_t) { return true; };
  s.hooks.store_value = StoreValue;
  s.hooks.before_series = [](ReadItem* item) {
    TakeSourceCalendar();
    if (auto* series = static_cast<OpenSeries*>(item->record)) series->offset = Import().source_offset;
  };
  s.hooks.after_open2 = [] {
    ImportState& st = Import();
    const bool undated = !IsDatedScheme(st.source) && st.source.structure == kCalendarPlain;
    // Year labels of the rows are offered as an annual calendar.
    if (undated && g_how.choose_undated && st.label_first_year > 0) g_how.undated = ProposedCalendarOfLabels(st);
    if (undated && g_how.choose_undated && !g_how.choose_undated(&g_how.undated)) return false;
    TakeSourceCalendar();
    return true;
  };
  s.hooks.finish_series = FinishSeries;
}

void RegisterSeriesFileReader(int code, SeriesFileReader read) { Readers()[code] = read; }

bool ReadsSeriesFile(int code) { return Readers().count(code) != 0; }

bool ReadSeriesFile(int code) {
  const auto found = Readers().find(code);
  if (found == Readers().end()) return false;
  // Series left unfinished by an error are dropped with the next read.
  struct Drop {
    ~Drop() { g_open.clear(); }
  } drop;
  found->second();
  return true;
}
