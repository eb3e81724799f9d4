/*
 * Resolves entry ranges: it fills unset ends from the current sample or default length, trims them
 * to where a series has values, and builds masks of the entries to use. The sample in g_smpl is
 * shared state, and its exclusions are kept as a compact interval list that is expanded into a
 * mask when needed. Callers normally settle a range's ends first and mask it afterwards, because a
 * mask covers just the ends it was allocated for. The flags for defaulted ends travel with the
 * range and decide which ends later trimming may move.
 */
#include "core/workspace/ranges.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/base/errors.h"
#include "core/base/mem.h"
#include "core/base/missing.h"
#include "core/workspace/reserved.h"
#include "core/workspace/series.h"

namespace {

SmplState g_smpl;
// Null until SetExpressionRunner is called; until then the expression functions act as if no
// expression was given.
const ExpressionRunner* g_runner = nullptr;

// Either special value means that the end is not an entry number and must not be used in
// arithmetic.
bool IsSentinel(int32_t v) { return v == kRangeUnset || v == kRangeEmpty; }

void MakeEmpty(EntryRange* range) { range->first = range->last = kRangeEmpty; }

// The value of entry t - lag for the missing test, without the panel check of
// expression reads (the caller does that against t).
const void* RawEntry(SeriesRecord* s, int64_t t) {
  // A callback takes precedence over storage. Otherwise the offset counts from the first allocated
  // entry: with allocFirst 5 and 8-byte elements, entry 7 lies at byte 16.
  if (s->valueCallback != nullptr) return s->valueCallback(s, static_cast<int32_t>(t));
  if (s->base == nullptr || t < s->allocFirst || t > s->allocLast) return nullptr;
  return s->base + (t - s->allocFirst) * s->elementSize;
}

bool ValidAt(const void* p) {
  if (p == nullptr) return false;
  double v;
  // Copies the bytes instead of casting the pointer, so the entry's alignment does not matter.
  std::memcpy(&v, p, sizeof v);
  return IsValidValue(v);
}

// Whether first .. last lies within one panel individual (always outside a panel).
bool SameIndividual(int32_t first, int32_t last) {
  if (last < first) return true;
  // Asks whether a lag from the last entry back to the first stays inside: for 3..10 that is lag 7
  // at entry 10.
  return LagStaysInIndividual(last, last - first);
}

// Records which ends the defaults supply. A range resolved before keeps what
// it knew, so a second resolution cannot turn a defaulted end into a given one.
void NoteDefaultedEnds(EntryRange* range) {
  // Has to run before the ends are filled, because afterwards an unset end can no longer be
  // recognised.
  const bool firstUnset = range->first == kRangeUnset;
  const bool lastUnset = range->last == kRangeUnset;
  if (range->defaultsPending) {
    range->firstDefaulted = firstUnset;
    range->lastDefaulted = lastUnset;
  } else {
    range->firstDefaulted = range->firstDefaulted || firstUnset;
    range->lastDefaulted = range->lastDefaulted || lastUnset;
  }
  range->defaultsPending = false;
}

// Brings sums of entry and lag, worked out in 64 bits, back into range: 2147483647 + 2 becomes
// 2147483647 instead of wrapping to a negative entry.
int32_t ClampEntry(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN + 1, INT32_MAX));
}

}  // namespace

const SmplState& CurrentSmpl() { return g_smpl; }

// Does not free the interval list, so it suits a state whose list is already gone; ClearSmplRange
// is the one that frees.
void ForgetSmplState() { g_smpl = SmplState{}; }

// Only the pointer is kept, so the runner must live as long as it is installed.
void SetExpressionRunner(const ExpressionRunner* runner) { g_runner = runner; }

void RangeInitUnset(EntryRange* range) { *range = EntryRange{}; }

int32_t EntryParamOrUnset(int32_t value, bool given) { return given ? value : kRangeUnset; }

void SetSmplRange(const EntryRange* range) {
  // The first sample set while no default length is known also supplies that length.
  if (DefaultLength == kRangeUnset) DefaultLength = range->last;
  // The mask is temporary memory while the sample lasts, so its exclusions are stored as a
  // permanent list, finished before the old one is freed.
  int32_t* list = range->mask ? CompressMaskToIntervals(range) : nullptr;
  if (g_smpl.intervals != nullptr) MemFreePerm(g_smpl.intervals);
  g_smpl.inForce = true;
  g_smpl.start = range->first;
  g_smpl.end = range->last;
  g_smpl.intervals = list;
}

// Start and end still hold usable values, 1 and the default length, which ApplyDefaultRange reads
// even though no sample is in force.
void ClearSmplRange() {
  g_smpl.inForce = false;
  g_smpl.start = 1;
  g_smpl.end = DefaultLength;
  if (g_smpl.intervals != nullptr) MemFreePerm(g_smpl.intervals);
  g_smpl.intervals = nullptr;
}

void SetDefaultLength(int32_t n) {
  DefaultLength = n;
  // Comes after the assignment because ClearSmplRange copies the new length into the sample's end.
  ClearSmplRange();
}

// The returned list still belongs to the sample and is freed by the next SetSmplRange or
// ClearSmplRange; null means nothing is excluded.
const int32_t* GetSmplRange(EntryRange* range) {
  range->first = g_smpl.start;
  range->last = g_smpl.end;
  return g_smpl.intervals;
}

bool IsSmplSet() { return g_smpl.inForce; }

// Given ends are never changed. With a sample of 5..100 and a given first entry of 20, the range
// becomes 20..100 with only its last end marked as defaulted.
void ApplyDefaultRange(EntryRange* range) {
  NoteDefaultedEnds(range);
  if (range->first == kRangeUnset) range->first = g_smpl.start != kRangeUnset ? g_smpl.start : 1;
  if (range->last == kRangeUnset) range->last = g_smpl.end != kRangeUnset ? g_smpl.end : DefaultLength;
  // Neither the sample nor the default length could supply an end.
  if (range->last == kRangeUnset) RaiseError(513);
  if (DefaultLength == kRangeUnset) DefaultLength = range->last;
}

// Raises no error: without a sample or default length the ends may stay unset, and the caller has
// to check for that.
void ApplyDefaultRangeQuiet(EntryRange* range) {
  NoteDefaultedEnds(range);
  if (range->first == kRangeUnset) {
    // Entry 1 is assumed only when a length is known, so a range with nothing to go on keeps its
    // first end unset.
    if (g_smpl.start != kRangeUnset)
      range->first = g_smpl.start;
    else if (DefaultLength != kRangeUnset)
      range->first = 1;
  }
  if (range->last == kRangeUnset) range->last = g_smpl.end != kRangeUnset ? g_smpl.end : DefaultLength;
  if (DefaultLength == kRangeUnset) DefaultLength = range->last;
}

void ApplySmplToRange(EntryRange* range) {
  // Unlike ApplyDefaultRange, this ignores the stored start and end when no sample is in force,
  // and it does not record the ends as defaulted.
  if (!g_smpl.inForce) return;
  if (range->first == kRangeUnset) range->first = g_smpl.start;
  if (range->last == kRangeUnset) range->last = g_smpl.end;
}

void RangeFillUnset(EntryRange* range, int32_t first, int32_t last) {
  if (range->first == kRangeUnset) range->first = first;
  if (range->last == kRangeUnset) range->last = last;
}

// Complex series have a default length of their own, and the sample plays no part.
void ApplyComplexDefaultRange(EntryRange* range) {
  if (range->first == kRangeUnset) range->first = 1;
  if (range->last == kRangeUnset) range->last = DefaultComplexLength;
}

// Starts with every entry included and replaces any earlier mask, exclusions and all. Code that
// only adds exclusions therefore tests range->mask before calling it. Both ends must be settled
// and in order, or 510 or 511 is raised.
EntryMask RangeAllocMask(EntryRange* range) {
  if (RangeIsInvalid(range) || range->first == kRangeUnset || range->last == kRangeUnset) RaiseError(510);
  if (range->last < range->first) RaiseError(511, range->first, range->last);
  const int64_t n = int64_t(range->last) - range->first + 1;
  auto* bytes = static_cast<uint8_t*>(MemAllocTemp(n, 1));
  std::memset(bytes, 1, size_t(n));
  range->mask = EntryMask{bytes, range->first, range->last};
  return range->mask;
}

// Looks for the empty marker only; unset or reversed ends are not invalid in this sense and need
// their own tests.
bool RangeIsInvalid(const EntryRange* range) {
  return range->first == kRangeEmpty || range->last == kRangeEmpty;
}

// Without a mask, 3..10 counts 8 entries; with one, only the entries still in use are counted.
int32_t RangeCountEntries(const EntryRange* range) {
  if (RangeIsInvalid(range) || IsSentinel(range->first) || IsSentinel(range->last)) return 0;
  if (range->last < range->first) return 0;
  if (!range->mask) return range->last - range->first + 1;
  int32_t n = 0;
  for (int64_t t = range->first; t <= range->last; ++t) n += RangeUsesEntry(range, t) ? 1 : 0;
  return n;
}

int32_t RangeRequireEntries(EntryRange* range) {
  ApplyDefaultRange(range);
  if (!RangeIsInvalid(range)) {
    // Reversed ends are the caller's mistake only if both were given. With a given first of 50 and
    // a default last of 40, the range simply has no entries, and 510 is raised instead.
    if (range->last < range->first && !range->firstDefaulted && !range->lastDefaulted)
      RaiseError(511, range->first, range->last);
    const int32_t n = RangeCountEntries(range);
    if (n > 0) return n;
  }
  RaiseError(510);
}

// The value tested is the one at t - lag, while the panel check is made against t. A series marked
// neverMissing passes even where it has no storage.
bool IsMissingAt(SeriesRecord* series, int32_t t, int32_t lag) {
  if (series->neverMissing) return false;
  const int64_t at = int64_t(t) - lag;
  if (!LagStaysInIndividual(t, lag)) return true;
  return !ValidAt(RawEntry(series, at));
}

void MaskOutMissingEntries(EntryRange* range, SeriesRecord* series, int32_t lag) {
  if (series == nullptr) RaiseError(506);
  if (series->neverMissing || RangeIsInvalid(range) || IsSentinel(range->first) || IsSentinel(range->last)) return;
  // Plain REAL storage and no panel individuals to stay within: the storage is
  // scanned directly (regressions mask every regressor of every estimation).
  if (series->valueCallback == nullptr && series->elementSize == sizeof(double) && !LagsMayLeaveIndividual()) {
    const auto* data = reinterpret_cast<const double*>(series->base);
    const int64_t first = range->first, last = range->last;
    // The mask is made at the first entry to drop, so a range without missing values keeps no mask
    // and stays cheap to count.
    auto drop = [&](int64_t t) {
      if (!range->mask) RangeAllocMask(range);
      if (uint8_t* m = range->mask.At(t)) *m = 0;
    };
    // Entries t whose t - lag lies in the storage; the others are missing.
    int64_t in_first = last + 1, in_last = last;
    // The starting values mean that no entry lies in the storage, so the first loop below drops
    // the whole range. With range 1..10, storage 3..20 and lag 2, the usable entries are 5..10,
    // and 1..4 are dropped.
    if (data) {
      in_first = std::max<int64_t>(first, int64_t(series->allocFirst) + lag);
      in_last = std::min<int64_t>(last, int64_t(series->allocLast) + lag);
      // Without an overlap the starting values are restored, so that the loops together still
      // visit each entry exactly once.
      if (in_first > in_last) in_first = last + 1, in_last = last;
    }
    for (int64_t t = first; t < in_first; ++t) drop(t);
    // A run at a time: most runs hold no missing value at all.
    constexpr int64_t kRun = 256;
    for (int64_t from = in_first; from <= in_last; from += kRun) {
      const int64_t count = std::min<int64_t>(kRun, in_last - from + 1);
      // Points at the value for entry from: with from = 5, lag 2 and allocFirst 3 that is the
      // first stored value.
      const double* x = data + (from - lag - series->allocFirst);
      if (CountMissing(x, count) != 0)
        for (int64_t k = 0; k < count; ++k)
          if (!IsValidValue(&x[k])) drop(from + k);
    }
    for (int64_t t = in_last + 1; t <= last; ++t) drop(t);
    return;
  }
  // Callbacks, other element sizes and panels go one entry at a time, since each needs the full
  // test in IsMissingAt.
  for (int64_t t = range->first; t <= range->last; ++t) {
    if (!IsMissingAt(series, static_cast<int32_t>(t), lag)) continue;
    if (!range->mask) RangeAllocMask(range);
    if (uint8_t* m = range->mask.At(t)) *m = 0;
  }
}

void TrimRangeToSeries(EntryRange* range, SeriesRecord* series, int32_t lag) {
  if (series == nullptr) RaiseError(506);
  if (series->neverMissing) return;
  const bool storage = series->base != nullptr;
  // Ends already settled are not filled again. For pending ones the sample in force comes first,
  // then the storage shifted by the lag: storage 1..100 with lag 2 gives 3..102.
  if (range->defaultsPending) {
    range->firstDefaulted = range->lastDefaulted = false;
    if (range->first == kRangeUnset) {
      range->firstDefaulted = true;
      if (g_smpl.inForce && g_smpl.start != kRangeUnset)
        range->first = g_smpl.start;
      else if (storage)
        range->first = ClampEntry(int64_t(series->allocFirst) + lag);
      else
        MakeEmpty(range);
    }
    if (range->last == kRangeUnset) {
      range->lastDefaulted = true;
      if (g_smpl.inForce && g_smpl.end != kRangeUnset)
        range->last = g_smpl.end;
      else if (storage)
        range->last = ClampEntry(int64_t(series->allocLast) + lag);
      else
        MakeEmpty(range);
    }
    range->defaultsPending = false;
  }
  // Without storage the range becomes empty even if both ends were given.
  if (!storage || RangeIsInvalid(range)) {
    MakeEmpty(range);
    return;
  }
  // Decided before either end moves. In a range that spans several panel individuals, missing
  // values at the ends are not skipped.
  const bool oneIndividual = SameIndividual(range->first, range->last);
  // The walks count in 64 bits: a range may end at the largest entry.
  if (range->firstDefaulted) {
    // Only a defaulted end may move. With storage from entry 1, lag 2 and values missing at 1..3,
    // the walk starts at 3 and stops at 6, the first entry whose lagged value, at 4, is present.
    int64_t t = std::max(range->first, ClampEntry(int64_t(series->allocFirst) + lag));
    if (oneIndividual)
      while (t <= range->last && IsMissingAt(series, static_cast<int32_t>(t), lag)) ++t;
    if (t > range->last) return MakeEmpty(range);
    range->first = static_cast<int32_t>(t);
  }
  if (range->lastDefaulted) {
    int64_t t = std::min(range->last, ClampEntry(int64_t(series->allocLast) + lag));
    if (oneIndividual)
      while (t >= range->first && IsMissingAt(series, static_cast<int32_t>(t), lag)) --t;
    if (t < range->first) return MakeEmpty(range);
    range->last = static_cast<int32_t>(t);
  }
  // Given ends in the wrong order lead to an empty range here, not to an error.
  if (range->last < range->first) MakeEmpty(range);
}

void TrimRangeToMask(EntryRange* range, bool trim) {
  if (!range->mask || !trim || RangeIsInvalid(range)) return;
  // Given ends stay put even when the mask excludes them. If 1 and 2 are excluded from 1..10 and
  // both ends were defaulted, the range becomes 3..10; the mask keeps covering 1..10.
  int64_t first = range->first, last = range->last;
  if (range->firstDefaulted)
    while (first <= last && !RangeUsesEntry(range, first)) ++first;
  if (range->lastDefaulted)
    while (last >= first && !RangeUsesEntry(range, last)) --last;
  if (last < first) return MakeEmpty(range);
  range->first = static_cast<int32_t>(first);
  range->last = static_cast<int32_t>(last);
}

void TrimRangeToDefinedRange(EntryRange* range, SeriesRecord* series) {
  if (series == nullptr) RaiseError(506);
  range->firstDefaulted = range->first == kRangeUnset;
  range->lastDefaulted = range->last == kRangeUnset;
  range->defaultsPending = false;
  // Both bounds at 0 mean that the series has no defined entries.
  if (series->definedFirst == 0 && series->definedLast == 0) {
    MakeEmpty(range);
    return;
  }
  if (range->firstDefaulted) range->first = series->definedFirst;
  if (range->lastDefaulted) range->last = series->definedLast;
  if (range->last < range->first) MakeEmpty(range);
}

// Missing values inside the range stay in it: for missing, 2, missing, 4, missing stored at
// entries 1..5 the result is 2..4.
void SeriesValidRange(SeriesRecord* series, EntryRange* range) {
  if (series == nullptr) RaiseError(506);
  range->defaultsPending = false;
  range->firstDefaulted = range->lastDefaulted = false;
  MakeEmpty(range);
  if (series->base == nullptr) return;
  int64_t a = series->allocFirst, b = series->allocLast;
  while (a <= b && !ValidAt(RawEntry(series, a))) ++a;
  while (b >= a && !ValidAt(RawEntry(series, b))) --b;
  if (a > b) return;
  range->first = static_cast<int32_t>(a);
  range->last = static_cast<int32_t>(b);
}

void SeriesStoreRange(SeriesRecord* series, EntryRange* range, const EntryValues& values) {
  SeriesSpan span = SeriesPrepareWrite(series, range);
  EntryValues out = span.As<double>();
  for (int64_t t = range->first; t <= range->last; ++t) {
    const double* v = values.At(t);
    // Entries of the range that the vector does not cover are stored as missing. The range's mask
    // is not consulted.
    out[t] = v ? *v : MissingValue;
  }
}

void StoreResidualsSeries(const EntryValues& values, EntryRange* range) {
  NoteReservedSet("%RESIDS");
  SeriesRecord* resids = ResidsSeries();
  // Removes residuals of an earlier call that lie outside the new range before the new ones are
  // stored.
  SeriesClear(resids);
  SeriesStoreRange(resids, range, values);
  SeriesMarkStoredRange(resids, range->first, range->last);
}

// With a series, an entry is kept when its value is present and not zero. The sample's interval
// list is used only when there is no series; it is not combined with the series.
void BuildMaskFromSeries(EntryRange* range, SeriesRecord* series) {
  if (series == nullptr) {
    if (g_smpl.intervals != nullptr)
      ApplyIntervalsToMask(range, g_smpl.intervals);
    else
      range->mask = EntryMask{};
    return;
  }
  // Settles the ends first, because RangeAllocMask refuses a range with unset ones.
  TrimRangeToSeries(range, series, 0);
  if (RangeIsInvalid(range) || range->last < range->first) return;
  EntryMask m = RangeAllocMask(range);
  for (int64_t t = range->first; t <= range->last; ++t) {
    const int32_t e = static_cast<int32_t>(t);
    if (IsMissingAt(series, e, 0)) {
      m[t] = 0;
      continue;
    }
    const void* p = series->neverMissing ? SeriesElementPtr(series, e) : RawEntry(series, t);
    // Stays 0 when there is no entry to read, which drops the entry below.
    double v = 0;
    if (p) std::memcpy(&v, p, sizeof v);
    if (v == 0) m[t] = 0;
  }
}

namespace {
// Per-entry option expressions see a lag that leaves its panel individual as
// missing, and run with CurrentEntry restored afterwards.
class PerEntryScope {
 public:
  // Saves both globals on entry; the destructor puts them back however the block is left.
  PerEntryScope() : entry_(CurrentEntry), check_(PanelLagCheck) { PanelLagCheck = 1; }
  ~PerEntryScope() {
    CurrentEntry = entry_;
    PanelLagCheck = check_;
  }
  // A copy would restore the saved values a second time, possibly over newer ones.
  PerEntryScope(const PerEntryScope&) = delete;
  PerEntryScope& operator=(const PerEntryScope&) = delete;

 private:
  int32_t entry_;
  uint8_t check_;
};
}  // namespace

void BuildMaskFromExpression(EntryRange* range, const int64_t* code) {
  // When the expression cannot be used, control falls to the sample's interval list at the end.
  // When it can, its mask stands alone and those intervals are not applied.
  if (code != nullptr && g_runner != nullptr && !RangeIsInvalid(range)) {
    if (range->first == kRangeUnset || range->last == kRangeUnset) ApplyDefaultRange(range);
    if (range->last >= range->first && g_runner->ready(code)) {
      // An entry without a value (a lag reaching before the data) is
      // dropped; the expression still holds for the others.
      PerEntryScope scope;
      EntryMask m = RangeAllocMask(range);
      for (int64_t t = range->first; t <= range->last; ++t) {
        CurrentEntry = static_cast<int32_t>(t);
        double v;
        // The order of the tests matters: v has no value unless valueAt succeeds.
        const bool keep = g_runner->valueAt(code, &v) && IsValidValue(v) && v != 0;
        m[t] = keep ? 1 : 0;
      }
      return;
    }
  }
  if (g_smpl.intervals != nullptr)
    ApplyIntervalsToMask(range, g_smpl.intervals);
  else
    range->mask = EntryMask{};
}

// Returns an empty vector when the expression cannot be evaluated. Otherwise dropped entries are
// only masked, and their computed values remain in the result.
EntryValues EvaluateExpressionOverRange(EntryRange* range, const int64_t* code, int exclusion) {
  if (code == nullptr || g_runner == nullptr || RangeIsInvalid(range)) return {};
  if (range->first == kRangeUnset || range->last == kRangeUnset) ApplyDefaultRange(range);
  if (range->last < range->first || !g_runner->ready(code)) return {};
  PerEntryScope scope;
  EntryValues values = AllocEntryValues(range->first, range->last);
  for (int64_t t = range->first; t <= range->last; ++t) {
    CurrentEntry = static_cast<int32_t>(t);
    double v;
    if (!g_runner->valueAt(code, &v)) v = MissingValue;
    values[t] = v;
    const bool valid = IsValidValue(v);
    // Level 1 drops missing values, level 2 negative ones as well, and level 3 or more also zeros:
    // a value of 0 is kept at level 2 and dropped at level 3.
    const bool drop = (exclusion >= 1 && !valid) || (exclusion == 2 && valid && v < 0) ||
                      (exclusion >= 3 && valid && v <= 0);
    if (drop) {
      if (!range->mask) RangeAllocMask(range);
      if (uint8_t* m = range->mask.At(t)) *m = 0;
    }
  }
  return values;
}

// A positive number opens an excluded run, a negative one gives the run's last entry, and 0 ends
// the list. Excluding 2 and 5..7 from 1..8 gives 2, 5, -7, 0; a single entry needs no closing
// number. Since the sign carries meaning, entries must be positive. The list is permanent memory
// that the receiver has to free.
int32_t* CompressMaskToIntervals(const EntryRange* range) {
  if (!range->mask) return nullptr;
  std::vector<int32_t> words;
  bool inRun = false;
  int64_t runStart = 0;
  for (int64_t t = range->first; t <= range->last; ++t) {
    const bool excluded = !RangeUsesEntry(range, t);
    if (excluded && !inRun) {
      words.push_back(static_cast<int32_t>(t));
      inRun = true;
      runStart = t;
    } else if (!excluded && inRun) {
      if (runStart < t - 1) words.push_back(static_cast<int32_t>(-(t - 1)));
      inRun = false;
    }
  }
  // Closes a run that reaches the end of the range, which the loop never sees finish.
  if (inRun && runStart < range->last) words.push_back(-range->last);
  words.push_back(0);
  auto* list = static_cast<int32_t*>(MemAllocPerm(int64_t(words.size()), sizeof(int32_t)));
  std::memcpy(list, words.data(), words.size() * sizeof(int32_t));
  return list;
}

void ApplyIntervalsToMask(EntryRange* range, const int32_t* list) {
  if (list == nullptr) {
    range->mask = EntryMask{};
    return;
  }
  EntryMask m = RangeAllocMask(range);
  int64_t k = 0;
  for (const int32_t* w = list; *w != 0; ++w) {
    if (*w > 0) {
      k = *w;
      if (m.Covers(k)) m[k] = 0;
    } else {
      // Entry k was handled when the run was opened, so the rest starts one later.
      const int64_t from = std::max<int64_t>(k + 1, range->first);
      const int64_t to = std::min<int64_t>(-int64_t(*w), range->last);
      for (int64_t t = from; t <= to; ++t) m[t] = 0;
    }
  }
}

// The vector is indexed by entry number from first to last and starts with zeros, not missing
// values. It is temporary memory, and reversed ends give an empty vector.
EntryValues AllocEntryValues(int32_t first, int32_t last) {
  if (last < first) return {};
  const int64_t n = int64_t(last) - first + 1;
  auto* d = static_cast<double*>(MemAllocTemp(n, sizeof(double)));
  std::memset(d, 0, size_t(n) * sizeof(double));
  return EntryValues{d, first, last};
}

EntryVector<Complex> AllocComplexVector(const EntryRange* range) {
  // Unset ends are not tested for, so the range must be settled before the call.
  if (RangeIsInvalid(range) || range->last < range->first) return {};
  const int64_t n = int64_t(range->last) - range->first + 1;
  auto* d = static_cast<Complex*>(MemAllocTemp(n, sizeof(Complex)));
  std::memset(static_cast<void*>(d), 0, size_t(n) * sizeof(Complex));
  return EntryVector<Complex>{d, range->first, range->last};
}
