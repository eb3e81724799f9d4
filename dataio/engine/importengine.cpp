#include "dataio/engine/importengine.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <map>
#include <string>

#include "core/calendar/calconvert.h"
#include "core/base/errors.h"
#include "core/io/fieldtokens.h"
#include "core/base/missing.h"
#include "core/base/names.h"
#include "core/base/output.h"
#include "dataio/engine/calinfer.h"
#include "dataio/engine/columnnames.h"
#include "dataio/engine/engineflags.h"

namespace {

ImportState g_import;
ColumnNames g_column_names;  // of the table being read

bool IsPanel(const CalendarScheme& c) { return c.structure == kCalendarPanel && c.per >= 1; }
bool IsStructured(const CalendarScheme& c) { return c.structure != kCalendarPlain && c.per >= 1; }

int32_t ReaderLine() { return DataReader().line; }

// The source calendar's entry of an observation.
int32_t SourceEntry(int32_t observation) {
  return static_cast<int32_t>(std::min<int64_t>(int64_t{observation} + g_import.source_offset, INT32_MAX));
}
std::string SourceLabel(int32_t observation) { return FormatDateLabel(SourceEntry(observation), g_import.source, true); }
std::string TargetLabel(int32_t entry) { return FormatDateLabel(entry, g_import.target, true); }

// Cells of a column that are not numbers, and cells that are not there (a
// line short of items): one warning for the column each, after its values
// (a column of text or a header claiming more columns than the lines hold
// would otherwise give one a line). A lone cell is told as it stands.
struct BadCells {
  int64_t count = 0;
  std::string first;  // the first bad cell, its line and observation label
  int32_t line = 0;
  std::string label;
};
// A file another program changed while it was read is the reader's error,
// before anything is said of its cells.
void CheckSource() {
  if (DataReader().check_source) DataReader().check_source();
}

struct BadCellLog {
  std::map<int32_t, BadCells> bad, missing;
  const ReadItem* items = nullptr;

  static void Note(BadCells& b, int32_t observation, const char* cell) {
    if (b.count++ == 0) {
      b.first = cell;
      b.line = DataReader().line;
      b.label = SourceLabel(observation);
    }
  }
  void NoteBad(int32_t k, int32_t observation) { Note(bad[k], observation, FieldToken); }
  void NoteMissing(int32_t k, int32_t observation) { Note(missing[k], observation, ""); }
  void Clear(const ReadItem* read_items) {
    bad.clear();
    missing.clear();
    items = read_items;
  }
  void Flush() {
    if (!bad.empty() || !missing.empty()) CheckSource();
    for (const auto& [k, b] : missing) {
      const char* name = items[k].name;
      if (b.count == 1)
        ReportWarning(1818, b.line, name, b.label);
      else
        ReportWarning(1881, static_cast<long>(b.count), name, b.line);
    }
    for (const auto& [k, b] : bad) {
      const char* name = items[k].name;
      if (b.count == 1)
        ReportWarning(1809, b.first, b.line, name, b.label);
      else
        ReportWarning(1854, static_cast<long>(b.count), name, b.first, b.line);
    }
    Clear(items);
  }
};
BadCellLog g_bad_cells;

// The target entry whose value the rows read so far are still making, while
// a conversion runs: an error of the table stores it first, so that every
// row before the error lands on its date (as at the table's end).
struct PendingTarget {
  const int64_t* entry = nullptr;
  int32_t count = 0;
  ReadItem* items = nullptr;
};
PendingTarget g_pending;

struct PendingTargetScope {
  PendingTargetScope(const int64_t* entry, int32_t count, ReadItem* items) { g_pending = {entry, count, items}; }
  ~PendingTargetScope() { g_pending = {}; }
  PendingTargetScope(const PendingTargetScope&) = delete;
  PendingTargetScope& operator=(const PendingTargetScope&) = delete;
};

void StorePendingTarget() {
  const PendingTarget p = g_pending;
  g_pending = {};
  const ImportState& s = g_import;
  if (!p.entry || s.mode == kConvertPanel || s.mode == kConvertUndated) return;
  const int64_t k = *p.entry;
  if (k > INT32_MAX || !s.hooks.target_in_range(static_cast<int32_t>(k))) return;
  if (s.hooks.skip_target && s.hooks.skip_target(static_cast<int32_t>(k))) return;
  bool made = false;
  for (int32_t i = 0; i < p.count; ++i) made = made || (!p.items[i].skip && p.items[i].weight != 0);
  if (made) FlushTargetEntry(static_cast<int32_t>(k), p.count, p.items);
}

// Errors of the conversion come after the warnings of the cells read before.
template <class... A>
[[noreturn]] void RaiseReadError(int32_t number, const A&... args) {
  CheckSource();
  StorePendingTarget();
  g_bad_cells.Flush();
  RaiseError(number, args...);
}

std::string DateText(const DateRecord& d) {
  if (d.day > 0) return FormatToString("%d:%02d:%02d", d.year, d.period, d.day);
  return FormatToString("%d:%02d", d.year, d.period);
}

// Between plain dated calendars other than two periods-a-year calendars that
// divide each other, an overlap is the share of two day spans: the target
// entry's span is kept while consecutive observations meet it again.
struct SpanCache {
  bool on = false;
  // Every N days with dates that follow from the calendar: observation i is
  // the N days up to day base + N * (i - 1), no date needed.
  bool arithmetic = false;
  int64_t entry = 0;  // the target entry whose span is held (none: beyond int32)
  double target_start = 0, target_end = 0;
  double source_start = 0, source_end = 0;
};
SpanCache g_span;

void StartSpanCache() {
  const CalendarScheme &a = g_import.source, &b = g_import.target;
  const bool plain = !IsStructured(a) && !IsStructured(b);
  const bool period_pair =
      a.kind == kFreqPerYear && b.kind == kFreqPerYear && a.param >= 1 && b.param >= 1 &&
      (a.param % b.param == 0 || b.param % a.param == 0);
  g_span = SpanCache{};
  g_span.on = plain && IsDatedScheme(a) && IsDatedScheme(b) && !period_pair && g_import.mode != kConvertPanel &&
              g_import.mode != kConvertUndated;
  g_span.entry = int64_t{INT32_MAX} + 1;
  // Two-digit years read as 1900 + year, so the days of those calendars are
  // left to the dates.
  DateRecord first;
  DateFromDayNumber(a.base, &first);
  g_span.arithmetic = g_span.on && a.kind == kFreqEveryNDays && a.param >= 1 && first.year >= 100 &&
                      (g_import.series_by_series || !DataEngine().dates) && !g_import.hooks.observation;
}

// Why the read refuses an observation's date cell (number 0: it does not).
struct DateRefusal {
  int32_t number = 0;
  const char* cell = "";
};

// By observation with dates: the date of the cell just read (read false
// when there was none), as the read takes it, not yet normalized.
DateRefusal TokenObservationDate(bool read, DateRecord* date, int32_t* sub) {
  ImportState& s = g_import;
  if (!read) return {DataReader().end_of_file ? 1810 : 1813, ""};
  const int cls = s.reader.classify();
  bool is_date = cls >= kTokenDate1 && cls <= kTokenDate3;
  // A label that names an individual or a position is read whole here.
  const bool labelled = !is_date && ParseStructuredTableLabel(date, sub);
  is_date = is_date || labelled;
  if (s.mode != kConvertUndated && !is_date)
    return {1813, (cls == kTokenBlanks || cls == kTokenEmpty) ? "Empty Cell" : FieldToken};
  // A date that does not exist (29 February 2001, day 45, period 0) would
  // land on another one; also copied without dates it tells of a damaged
  // file.
  if (is_date && !labelled && !FieldDateIsPossible()) return {1813, FieldToken};
  if (is_date && !labelled && !s.reader.parse_date(date) && s.mode != kConvertUndated) return {1813, FieldToken};
  // A week (or day) of a year that the workspace's year does not have.
  if (is_date && !labelled && !TargetPeriodDate(date)) return {1813, FieldToken};
  // So would a period past the periods a year the table is read under
  // (1999:13 of a monthly table is not 2000:01).
  if (is_date && !labelled && date->day == 0 && s.source.kind == kFreqPerYear && s.source.param >= 1 &&
      date->period > s.source.param)
    return {1813, FieldToken};
  return {};
}

// Date and position number of source observation i.
void ReadObservationDate(int32_t i, int32_t j) {
  ImportState& s = g_import;
  // A whole series comes with its own calendar: its dates follow from it.
  if (!DataEngine().dates || s.series_by_series) {
    // Copied without dates, observations fill the entries in turn: no date
    // is asked of them (but by a hook that takes observations itself).
    if (s.mode == kConvertUndated && !s.hooks.observation) return;
    EntryToDate(SourceEntry(i), s.source, &s.source_date, &s.source_position);
    return;
  }
  DateRecord date;
  int32_t sub = 1;
  if (DataEngine().by_variable) {
    if (s.packed_cursor >= s.packed_dates.size()) RaiseReadError(1810, ReaderLine(), "DATE", TargetLabel(j));
    if (s.packed_cursor < s.packed_subs.size()) sub = s.packed_subs[s.packed_cursor];
    date = UnpackTableDate(s.packed_dates[s.packed_cursor++]);
    // An undated calendar's labels count its entries: the year holds the count.
    if (!IsDatedScheme(s.source)) date.ordinal = date.year;
    TargetPeriodDate(&date);  // each one checked when the calendar was inferred
  } else {
    const bool read = s.reader.next_item();
    const DateRefusal refused = TokenObservationDate(read, &date, &sub);
    if (refused.number == 1810) RaiseReadError(1810, ReaderLine(), "DATE", TargetLabel(j));
    if (refused.number != 0) RaiseReadError(refused.number, refused.cell, ReaderLine());
  }
  NormalizeDateToCalendar(&date, s.source);
  // Dates that do not increase would put values in the wrong periods unseen.
  if (i > 1 && s.mode != kConvertUndated && !IsLaterTableDate(date, sub, s.source_date, s.source_position, s.source))
    RaiseReadError(1833, DateText(date), ReaderLine());
  s.source_date = date;
  s.source_position = sub;
}

void ReadObservationDateAndSpan(int32_t i, int32_t j) {
  if (g_span.arithmetic) {
    const double n = static_cast<double>(g_import.source.param);
    g_span.source_end = static_cast<double>(g_import.source.base) + n * (SourceEntry(i) - 1.0) + 1.0;
    g_span.source_start = g_span.source_end - n;
    g_import.source_position = 1;
    return;
  }
  ReadObservationDate(i, j);
  if (g_span.on) PeriodBounds(g_import.source_date, g_import.source, &g_span.source_start, &g_span.source_end);
}

void ReadObservationValues(int32_t i, int32_t count, ReadItem* items) {
  ImportState& s = g_import;
  if (s.reader.line_values && s.reader.line_values(count, items)) return;
  for (int32_t k = 0; k < count; ++k) {
    ReadItem& it = items[k];
    it.value = MissingValue;
    if (!s.reader.next_item()) {
      if (DataReader().end_of_file) RaiseReadError(1810, ReaderLine(), it.name, SourceLabel(i));
      g_bad_cells.NoteMissing(k, i);
      continue;
    }
    if (it.skip) continue;
    // A number in quotes ("5", ".5") classes as the number it holds.
    const int cls = s.reader.classify();
    if (cls == kTokenInteger || cls == kTokenReal)
      it.value = s.reader.value();
    else if (cls != kTokenNA && cls != kTokenBlanks && cls != kTokenEmpty)
      g_bad_cells.NoteBad(k, i);
  }
}

// Weight of target entry k for the current source observation: the share of
// the source period that k covers (of k that the source covers when
// expanding); +-2 when they do not meet (2: k lies after the source).
double Weight(int32_t k) {
  const ImportState& s = g_import;
  if (s.mode == kConvertUndated) return 0.0;
  if (g_span.on) {
    if (g_span.entry != k) {
      // A daily target walked over a long span: its days follow from k.
      if (!EntryDaySpan(k, s.target, &g_span.target_start, &g_span.target_end)) {
        DateRecord date;
        EntryToDate(k, s.target, &date, nullptr);
        PeriodBounds(date, s.target, &g_span.target_start, &g_span.target_end);
      }
      g_span.entry = k;
    }
    if (s.mode == kConvertExpand)
      return PeriodShare(g_span.source_start, g_span.source_end, g_span.target_start, g_span.target_end);
    const double h = PeriodShare(g_span.target_start, g_span.target_end, g_span.source_start, g_span.source_end);
    return (h >= 0.0 && h <= 1.0) ? h : -h;
  }
  DateRecord date;
  int32_t sub = 1;
  EntryToDate(k, s.target, &date, &sub);
  if (s.mode == kConvertPanel) {
    // Individuals first, then the place within the individual.
    if (s.source_position != sub) return s.source_position < sub ? 2.0 : -2.0;
    if (s.source_date.ordinal != date.ordinal) return s.source_date.ordinal < date.ordinal ? 2.0 : -2.0;
    return 0.0;
  }
  if (s.mode == kConvertExpand) return PeriodOverlap(s.source_position, s.source_date, s.source, sub, date, s.target);
  const double h = PeriodOverlap(sub, date, s.target, s.source_position, s.source_date, s.source);
  return (h >= 0.0 && h <= 1.0) ? h : -h;
}

void Accumulate(double w, int32_t count, ReadItem* items) {
  const int mode = g_import.mode;
  for (int32_t k = 0; k < count; ++k) {
    ReadItem& it = items[k];
    if (it.skip || it.weight < 0) continue;
    const double v = it.value;
    if (mode == kConvertSelect) {
      it.weight += w;
      if (static_cast<int64_t>(it.weight) == g_import.select_entry) {
        it.accumulated = v;
        it.weight = g_import.select_entry + 1.0;
      }
      continue;
    }
    if (!IsValidValue(v)) continue;
    switch (mode) {
      case kConvertGeometric:
        if (v <= 0) {
          it.weight = -1;
          break;
        }
        [[fallthrough]];
      case kConvertAverage:
      case kConvertSum:
      case kConvertExpand: {
        const double x = mode == kConvertGeometric ? std::log(v) : v;
        if (it.weight == 0) {
          it.accumulated = w * x;
          it.weight = w;
        } else {
          it.accumulated += w * x;
          it.weight += w;
        }
        break;
      }
      case kConvertMaximum:
        if (it.weight == 0 || v > it.accumulated) it.accumulated = v;
        it.weight = 1;
        break;
      case kConvertMinimum:
        if (it.weight == 0 || v < it.accumulated) it.accumulated = v;
        it.weight = 1;
        break;
      case kConvertFirst:
        if (it.weight == 0) {
          it.accumulated = v;
          it.weight = 1;
        }
        break;
      default:  // copy, last, by position, without dates
        it.accumulated = v;
        it.weight = 1;
        break;
    }
  }
}

bool SkipTarget(int32_t k) { return g_import.hooks.skip_target && g_import.hooks.skip_target(k); }

bool OpenAll(bool (*open)(), bool (*after_open)(), bool third) {
  const ImportHooks& h = g_import.hooks;
  if (!open()) return false;
  if (h.after_open1 && !h.after_open1()) return false;
  if (after_open && !after_open()) return false;
  if (h.after_open2 && !h.after_open2()) return false;
  if (third && h.after_open3 && !h.after_open3()) return false;
  return true;
}

void ClearForSelect(ReadItem* item) {
  *item = ReadItem{};
  ResetReadItem(item);
}

void PrintProcessing(const ReadItem& item, const SeriesHeader* header) {
  PrintVerbose("Processing %s\n", item.name);
  if (!header) return;
  const int n = std::clamp<int>(header->comment_count, 0, 2);
  for (int c = 0; c < n; ++c) {
    char line[kHeaderCommentLength + 1];
    std::memcpy(line, header->comments[c], kHeaderCommentLength);
    line[kHeaderCommentLength] = '\0';
    PrintVerbose("  %s\n", line);
  }
}

// Series-by-series and table readers both point the field scanner's entry
// parser at the source calendar.
struct SourceCalendarBinding {
  const CalendarScheme* saved;
  SourceCalendarBinding() : saved(DataReader().calendar) { DataReader().calendar = &g_import.source; }
  ~SourceCalendarBinding() { DataReader().calendar = saved; }
};

}  // namespace

ImportState& Import() { return g_import; }

CalendarScheme ProposedCalendarOfLabels(const ImportState& state) {
  CalendarScheme c = UndatedCalendar();
  if (state.label_first_year <= 0) return c;
  c.base = 0;
  c.kind = kFreqPerYear;
  c.param = 1;
  c.start_year = state.label_first_year;
  c.start_period = 1;
  return c;
}

void ResetImportState() {
  g_import = ImportState{};
  g_import.source = UndatedCalendar();
  g_import.target = UndatedCalendar();
}

void SetReaderCallbacks(bool (*next_item)(), void (*skip_line)(), int (*classify)(), double (*value)(),
                        int32_t (*item_as_entry)(), bool (*parse_date)(DateRecord*)) {
  ReaderCallbacks& r = g_import.reader;
  r.next_item = next_item;
  r.skip_line = skip_line;
  r.classify = classify;
  r.value = value;
  r.item_as_entry = item_as_entry;
  r.parse_date = parse_date;
  r.line_values = nullptr;
  r.line_run = nullptr;
}

void ResetReadItem(ReadItem* item) {
  item->accumulated = MissingValue;
  item->weight = 0;
}

double PeriodsPerYear(const CalendarScheme& c) {
  double p = 0;
  switch (c.kind) {
    case kFreqPerYear: p = c.param; break;
    case kFreqDaysPerWeek: p = c.param * 52.0; break;
    case kFreqEveryNDays: p = c.param >= 1 ? static_cast<double>(365 / c.param) : 0.0; break;
    case kFreqEveryNYears: p = c.param >= 1 ? 1.0 / c.param : 0.0; break;
    default: return 0;
  }
  if (c.structure == kCalendarIntraday && c.per >= 1) p *= c.per;
  return p;
}

int ChooseConversionMode(const CalendarScheme& source, const CalendarScheme& target) {
  if (IsUndatedKind(source.kind) || IsUndatedKind(target.kind))
    return IsPanel(source) && IsPanel(target) ? kConvertPanel : kConvertUndated;
  const double ps = PeriodsPerYear(source), pt = PeriodsPerYear(target);
  if (ps == pt) return kConvertCopy;
  if (ps > pt) return g_import.select_entry > 0 ? static_cast<int>(kConvertSelect) : g_import.compaction;
  return kConvertExpand;
}

void ReportConversion() {
  ImportState& s = g_import;
  s.mode = ChooseConversionMode(s.source, s.target);
  if (!DataEngine().verbose) return;
  switch (s.mode) {
    case kConvertPanel:
    case kConvertUndated: OutputPrintf("Copy without dates"); break;
    case kConvertCopy: OutputPrintf("Copy with dates"); break;
    case kConvertSelect: OutputPrintf("Select entry %d", s.select_entry); break;
    case kConvertExpand: OutputPrintf("Expand"); break;
    default: OutputPrintf("Compact"); break;
  }
  OutputPrintf(" from %s ", FormatFrequencyName(s.source, false));
  OutputPrintf("%s ", FormatDateLabel(1, s.source, true));
  OutputPrintf("to %s ", FormatFrequencyName(s.target, false));
  OutputPrintf("%s\n", FormatDateLabel(1, s.target, true));
}

void FlushTargetEntry(int32_t entry, int32_t count, ReadItem* items) {
  const int mode = g_import.mode;
  for (int32_t k = 0; k < count; ++k) {
    ReadItem& it = items[k];
    if (it.skip) continue;
    if (it.weight < 0) {
      it.accumulated = MissingValue;
    } else if ((mode == kConvertAverage || mode == kConvertGeometric) && it.weight > 0) {
      it.accumulated /= it.weight;
      if (mode == kConvertGeometric) it.accumulated = std::exp(it.accumulated);
    }
    g_import.hooks.store_value(entry, &it);
    it.accumulated = MissingValue;
    it.weight = 0;
  }
}

void ConvertCellsToSeries(int32_t count, ReadItem* items) {
  ImportState& s = g_import;
  const ImportHooks& h = s.hooks;
  if (s.range.first == kRangeUnset || s.range.first == kRangeEmpty) return;
  // Entries are walked in 64 bits: a range that reaches the largest entry
  // ends there instead of wrapping.
  auto in_range = [&](int64_t k) { return k <= INT32_MAX && h.target_in_range(static_cast<int32_t>(k)); };
  int64_t j = s.range.first;
  // Without dates the source's entry 1 lands on the range's first entry: a
  // series that starts later in its calendar starts as much later here.
  if (s.mode == kConvertUndated) j += s.source_offset;
  double w = 0;
  StartSpanCache();
  g_bad_cells.Clear(items);
  // Lines of plain values copied without dates go from the reader straight
  // into the targets, a run of lines at a time.
  bool runs = s.reader.line_run && h.target_run && s.mode == kConvertUndated && !DataEngine().by_variable &&
              !DataEngine().dates && !h.observation && s.range.last != kRangeUnset;
  std::vector<double*> targets(runs ? static_cast<size_t>(count) : 0);
  PendingTargetScope pending(&j, count, items);
  for (int32_t i = 1; i <= s.observations; ++i) {
    if (!in_range(j)) break;
    if (runs) {
      const int64_t last = std::min<int64_t>(j + (int64_t{s.observations} - i), s.range.last);
      for (int32_t k = 0; k < count && runs; ++k) {
        targets[static_cast<size_t>(k)] = nullptr;
        if (items[k].skip) continue;
        targets[static_cast<size_t>(k)] = h.target_run(&items[k], static_cast<int32_t>(j), static_cast<int32_t>(last));
        runs = targets[static_cast<size_t>(k)] != nullptr;
      }
      const int64_t n = runs ? s.reader.line_run(last - j + 1, count, items, targets.data()) : 0;
      if (n > 0) {
        // The run's last observation is i + n - 1; the next one's entry j + n.
        i += static_cast<int32_t>(n - 1);
        j += n;
        w = 0;
        continue;
      }
    }
    const auto pending = static_cast<int32_t>(j);
    ReadObservationDateAndSpan(i, pending);
    ReadObservationValues(i, count, items);
    if (!DataEngine().by_variable && s.reader.skip_line) s.reader.skip_line();
    if (!(h.observation && h.observation(i, count, items))) {
      for (int64_t k = j; in_range(k); ++k) {
        const auto entry = static_cast<int32_t>(k);
        if (SkipTarget(entry)) continue;
        w = Weight(entry);
        if (w <= 1 && k != j) {
          FlushTargetEntry(static_cast<int32_t>(j), count, items);
          j = k;
        }
        if (w >= 0) {
          if (w > 1) break;
          Accumulate(w, count, items);
          if (w == 0) {
            FlushTargetEntry(entry, count, items);
            ++j;
            break;
          }
          // A source period wholly inside k meets no later target period.
          if (w == 1 && s.mode != kConvertExpand) break;
        }
      }
    }
    if (w < 0) break;  // the source lies beyond the target range
  }
  if (s.mode != kConvertPanel && s.mode != kConvertUndated && in_range(j) && !SkipTarget(static_cast<int32_t>(j)))
    FlushTargetEntry(static_cast<int32_t>(j), count, items);
  g_bad_cells.Flush();
}

void BoundObservationsByDates(int32_t count, bool (*load)(int32_t observation)) {
  ImportState& s = g_import;
  if (!DataEngine().dates || s.series_by_series) return;
  const bool by_variable = DataEngine().by_variable;
  if (by_variable) count = static_cast<int32_t>(std::min<size_t>(s.packed_dates.size(), INT32_MAX));
  const int saved_mode = s.mode;
  s.mode = ChooseConversionMode(s.source, s.target);
  const bool dated = s.mode != kConvertUndated;
  DateRecord previous, date;
  int32_t previous_sub = 1, accepted = 0;
  for (int32_t i = 1; dated && i <= count; ++i) {
    int32_t sub = 1;
    date = DateRecord{};
    if (by_variable) {
      const auto k = static_cast<size_t>(i - 1);
      if (k < s.packed_subs.size()) sub = s.packed_subs[k];
      date = UnpackTableDate(s.packed_dates[k]);
      if (!IsDatedScheme(s.source)) date.ordinal = date.year;
      TargetPeriodDate(&date);
    } else if (TokenObservationDate(load(i), &date, &sub).number != 0) {
      break;
    }
    NormalizeDateToCalendar(&date, s.source);
    if (i > 1 && !IsLaterTableDate(date, sub, previous, previous_sub, s.source)) break;
    previous = date;
    previous_sub = sub;
    accepted = i;
  }
  s.mode = saved_mode;
  if (!dated || accepted == count) return;
  s.observation_bound = std::min(s.observation_bound, accepted);
  s.dates_bounded = true;
  s.last_accepted_date = previous;
}

void CoveredTargetRange(const CalendarScheme& source, int32_t n, const CalendarScheme& target, int32_t* first,
                        int32_t* last) {
  CoveredTargetRange(source, 0, n, target, first, last);
}

void CoveredTargetRange(const CalendarScheme& source, int32_t before, int32_t n, const CalendarScheme& target,
                        int32_t* first, int32_t* last) {
  *first = 1;
  *last = n < 1 ? n : static_cast<int32_t>(std::min<int64_t>(int64_t{before} + n, INT32_MAX));
  // Intraday and panel entries land on their dates too; between a panel and
  // a calendar without individuals the entries are taken as they come.
  if (n < 1 || !IsDatedScheme(source) || !IsDatedScheme(target) || IsPanel(source) != IsPanel(target)) return;
  // Does target entry k share time with source observation i?
  auto meets = [&](int32_t k, int32_t i) {
    DateRecord dk, di;
    int32_t sk = 1, si = 1;
    EntryToDate(k, target, &dk, &sk);
    EntryToDate(i, source, &di, &si);
    const double h = PeriodOverlap(sk, dk, target, si, di, source);
    return h > 0.0 && h <= 1.0;
  };
  const int32_t a = before + 1, b = *last;
  int32_t f = ConvertEntryBetweenCalendars(a, source, target, true);
  if (f > INT32_MIN && meets(f - 1, a)) --f;
  int32_t l = ConvertEntryBetweenCalendars(b, source, target, false);
  if (l < INT32_MAX && meets(l + 1, b)) ++l;
  *first = f;
  *last = l;
}

void ReadSeriesBySeries(bool (*open)(), bool (*next_series)(SeriesHeader*), void (*skip_series)(),
                        bool (*read_series)(SeriesHeader*), void (*finish)(), void (*close)()) {
  ImportState& s = g_import;
  s.series_by_series = true;
  SourceCalendarBinding binding;
  if (!open()) return;
  ProgressBoxScope box("Processing Data");
  if (s.series_count > 0) box.SetRange(0, s.series_count);
  ReadItem item;
  SeriesHeader header;
  int32_t done = 0;
  for (;;) {
    header = SeriesHeader{};
    if (!next_series(&header)) break;
    box.SetPosition(++s.progress_position);
    ClearForSelect(&item);
    if (s.hooks.select_series(&item)) {
      if (!read_series(&header)) continue;
      if (s.hooks.before_series) s.hooks.before_series(&item);
      box.SetText(item.name);
      PrintProcessing(item, &header);
      ReportConversion();
      ResetReadItem(&item);
      if (!item.skip) ConvertCellsToSeries(1, &item);
      if (s.hooks.finish_series) s.hooks.finish_series(&item, s.source, &header);
      if (++done == s.wanted && s.wanted > 0) break;
    } else if (skip_series) {
      skip_series();
    }
  }
  if (finish) finish();
  if (close) close();
  box.SetPosition(s.series_count);
}

void ReadTableData(bool (*open)(), bool (*after_open)(), bool (*select_item)(int32_t index), void (*finish)(),
                   void (*close)(), bool skip_rest_of_name_line) {
  ImportState& s = g_import;
  s.series_by_series = false;
  SourceCalendarBinding binding;
  ProgressBoxScope box("Processing Data");
  s.dates_bounded = false;
  if (!OpenAll(open, after_open, false)) return;
  // By variable every date is known by now.
  if (DataEngine().by_variable) BoundObservationsByDates(0, nullptr);
  // By observation the layout scan saw the dates: when one goes back, the
  // read refuses its row, and storage reaches no further than the date
  // before it (not to the table's last date, which may lie before rows the
  // read stores).
  if (!DataEngine().by_variable && DataEngine().dates && s.scan.went_back && !s.scan.structured && !s.dates_bounded) {
    s.dates_bounded = true;
    s.last_accepted_date = s.scan.last_increasing;
  }
  ReportConversion();
  const ImportHooks& h = s.hooks;
  if (DataEngine().by_variable) {
    box.SetText("Processing By Variable");
    box.SetRange(0, s.table_lines);
    ReadItem item;
    for (int32_t line = 0; line < s.table_lines; ++line) {
      box.SetPosition(line);
      ClearForSelect(&item);
      s.refuse_column = false;
      if (!select_item(line)) break;
      if (!s.refuse_column && h.select_series(&item)) {
        PrintProcessing(item, nullptr);
        ResetReadItem(&item);
        s.packed_cursor = 0;
        if (!item.skip) ConvertCellsToSeries(1, &item);
        if (h.finish_series) h.finish_series(&item, s.target, nullptr);
      }
      if (s.reader.skip_line) s.reader.skip_line();
    }
  } else {
    box.SetText("Processing By Observation");
    // Items grow with the columns found, never sized from a count the file gives.
    std::vector<ReadItem> items;
    bool any = false;
    for (int32_t column = 0; column < s.line_items; ++column) {
      ReadItem item;
      ClearForSelect(&item);
      s.refuse_column = false;
      if (!select_item(column)) break;
      if (!s.refuse_column && h.select_series(&item)) {
        PrintProcessing(item, nullptr);
        item.skip = false;
        any = true;
      } else {
        item.skip = true;
      }
      ResetReadItem(&item);
      items.push_back(item);
    }
    if (skip_rest_of_name_line && s.reader.skip_line) s.reader.skip_line();
    g_column_names.Clear();
    const int32_t count = static_cast<int32_t>(items.size());
    if (any) ConvertCellsToSeries(count, items.data());
    for (ReadItem& item : items)
      if (!item.skip && h.finish_series) h.finish_series(&item, s.target, nullptr);
  }
  g_column_names.Clear();
  CheckSource();
  if (finish) finish();
  if (close) close();
}

int ScanTableLayout(bool (*open)(), bool (*after_open)()) {
  ImportState& s = g_import;
  s.series_by_series = false;
  SourceCalendarBinding binding;
  ProgressBoxScope box("Processing Data");
  if (!open()) return 1;
  {
    const ImportHooks& h = s.hooks;
    if ((h.after_open1 && !h.after_open1()) || (after_open && !after_open()) || (h.after_open2 && !h.after_open2()) ||
        (h.after_open3 && !h.after_open3()))
      return 2;
  }
  const bool by_variable = DataEngine().by_variable;
  const int32_t n = by_variable ? s.table_lines : s.line_items;
  box.SetText(by_variable ? "Processing By Variable" : "Processing By Observation");
  box.SetRange(0, n);
  for (int32_t k = 0; k < n; ++k) {
    box.SetPosition(k);
    const bool text = ReadNameItem();
    if (s.hooks.name_hook) s.hooks.name_hook(text ? FieldToken : nullptr, k + 1);
    if (by_variable && s.reader.skip_line) s.reader.skip_line();
  }
  return 0;
}

bool ReadNameItem() {
  const ReaderCallbacks& r = g_import.reader;
  if (!r.next_item()) return false;
  if (r.classify() != kTokenLiteral) return false;
  TrimFieldToken();
  return true;
}

bool ReadSeriesNameItem(int32_t index) {
  ColumnNames& names = g_column_names;
  if (index == 0) names.Clear(static_cast<size_t>(DataEngine().by_variable ? g_import.table_lines : g_import.line_items));
  const ReaderCallbacks& r = g_import.reader;
  if (!r.next_item()) FieldToken[0] = '\0';
  const int cls = r.classify();
  const bool text = cls == kTokenLiteral && *TrimFieldToken() != '\0';
  const bool blank = cls == kTokenBlanks || cls == kTokenEmpty || (cls == kTokenLiteral && !text);
  if (text) {
    const std::string header = FieldToken;
    std::string name;
    if (!names.Take(header.c_str(), &name, g_import.hooks.name_taken)) g_import.refuse_column = true;
    SetFieldToken(name.c_str(), name.size());
    return true;
  }
  // A first column under an empty header cell holds row labels (the row
  // names other programs write first): it is read past.
  if (blank && index == 0 && !DataEngine().by_variable) {
    ReportWarning(1855);
    g_import.refuse_column = true;
    return true;
  }
  ReportWarning(1840, "SERIES NAME", GetTokenClassName(blank ? kTokenBlanks : cls));
  return false;
}
