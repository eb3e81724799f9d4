/*
 * Reads an instruction's parameter slots and options into typed values, hands out series data as
 * entry-indexed views, and writes results back into series. A slot whose type is zero counts as
 * omitted, and the slot readers then return a fallback, a null or an unset range end. Reading goes
 * either to a series' own storage or to a temporary copy, and an instruction whose output may be
 * its input needs the copy. The store functions pass through PrepareSeriesWrite before touching an
 * entry, which puts the checks on the target range in one place.
 */
#include "instructions/series/seriessupport.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "core/base/errors.h"
#include "core/lang/formulas.h"
#include "core/base/mem.h"
#include "core/base/missing.h"
#include "core/program/options.h"
#include "core/base/output.h"
#include "core/program/params.h"
#include "core/report/reportshow.h"
#include "core/workspace/series.h"
#include "core/base/typecodes.h"
#include "numerics/regression/rows.h"

namespace seriesinstr {

bool SlotGiven(int n) { return Slot(n).type != 0; }

SeriesRecord* SlotSeries(int n) { return SlotGiven(n) ? static_cast<SeriesRecord*>(Slot(n).value.p) : nullptr; }

int32_t SlotInteger(int n, int32_t fallback) { return SlotGiven(n) ? Slot(n).value.i : fallback; }

EntryRange SlotRange(int n, const SeriesRecord* series, const char* verb) {
  EntryRange range;
  RangeInitUnset(&range);
  range.first = EntryParamOrUnset(Slot(n).value.i, SlotGiven(n));
  range.last = EntryParamOrUnset(Slot(n + 1).value.i, SlotGiven(n + 1));
  // Checked before any trimming, which would make it an empty range.
  if (SlotGiven(n) && SlotGiven(n + 1) && range.last < range.first) RaiseError(511, range.first, range.last);
  // Only ends that were given are tested; an unset end waits for the caller's defaults or
  // trimming. A range 5..0 has already raised 511 above, while 0..10 raises 505 here.
  for (const int32_t end : {range.first, range.last})
    if (end != kRangeUnset && end < 1)
      RaiseError(505, verb, range.first, range.last, series ? SeriesGetName(series) : "");
  return range;
}

// Each slot is checked before parsing and each parsed record after it, so callers can use the
// returned pointers without a null test.
std::vector<SeriesRecord*> ListedSeries(int first, bool complex) {
  std::vector<int64_t> items;
  for (int k = first; k <= ParameterCount(); ++k) {
    if (!SlotGiven(k) || !Slot(k).value.p) RaiseError(506);
    items.push_back(static_cast<int64_t>(reinterpret_cast<intptr_t>(Slot(k).value.p)));
  }
  std::vector<SeriesRecord*> series = ParseSeriesList(items.data(), static_cast<int32_t>(items.size()), complex);
  for (SeriesRecord* rec : series)
    if (!rec) RaiseError(506);
  return series;
}

bool Switch(int option) { return OptionInt(option) != 0; }

int32_t IntegerOption(int option, int32_t fallback) { return OptionGiven(option) ? OptionInt(option) : fallback; }

std::string TextOption(int option) {
  // The pointer is tested as well, because constructing a std::string from null is undefined.
  if (!OptionGiven(option) || !OptionPointer(option)) return {};
  return static_cast<const char*>(OptionPointer(option));
}

int64_t* CodeOption(int option) {
  return OptionGiven(option) ? static_cast<int64_t*>(OptionPointer(option)) : nullptr;
}

SeriesRecord* SeriesOption(int option) {
  return OptionGiven(option) ? static_cast<SeriesRecord*>(OptionPointer(option)) : nullptr;
}

namespace {
// These conditions must hold together before raw doubles may stand in for calls of SeriesValueAt.
bool PlainStorage(const SeriesRecord* series) {
  return series->elementType == kTypeReal && series->valueCallback == nullptr && !series->neverMissing &&
         series->base != nullptr;
}
}  // namespace

const double* StorageRun(SeriesRecord* series, int64_t first, int64_t last) {
  // With storage for 1..100, a request for 0..50 gives null, and CopySeriesValues then reads entry
  // by entry.
  if (!PlainStorage(series) || first < series->allocFirst || last > series->allocLast) return nullptr;
  return SeriesGetData(series).As<double>().At(first);
}

EntryValues TempValues(int32_t first, int32_t last) {
  if (last < first) return {};
  // The length is computed in 64 bits because last - first + 1 can exceed an int32_t.
  auto* data = static_cast<double*>(MemAllocTemp(int64_t(last) - first + 1, sizeof(double)));
  return EntryValues{data, first, last};
}

EntryValues CopySeriesValues(SeriesRecord* series, int32_t first, int32_t last) {
  EntryValues copy = TempValues(first, last);
  // A run inside plain storage is copied whole; reading entry by entry gives
  // the same values (a deleted series and per-entry panel checks still go
  // that way).
  if (!copy.Empty() && series && !series->deleted && !PanelLagCheck)
    if (const double* run = StorageRun(series, first, last)) {
      std::memcpy(copy.base, run, (size_t(int64_t(last) - first) + 1) * sizeof(double));
      return copy;
    }
  // The 64-bit t lets the loop end when last is INT32_MAX; a 32-bit counter would overflow.
  for (int64_t t = first; t <= last; ++t) copy[t] = SeriesValueAt(series, static_cast<int32_t>(t));
  return copy;
}

EntryValues SeriesValues(SeriesRecord* series, int32_t first, int32_t last) {
  // Plain storage ignores first and last, so the view may cover other entries than those asked
  // for.
  if (PlainStorage(series)) return SeriesGetData(series).As<double>();
  return CopySeriesValues(series, first, last);
}

SeriesSpan PrepareSeriesWrite(SeriesRecord* series, int64_t first, int64_t last) {
  if (last > INT32_MAX) RaiseError(514, SeriesGetName(series), static_cast<int32_t>(std::min<int64_t>(first, INT32_MAX)));
  EntryRange out;
  RangeInitUnset(&out);
  // Clamping keeps the narrowing from wrapping: -3000000000 would otherwise become the positive
  // entry 1294967296.
  out.first = static_cast<int32_t>(std::max<int64_t>(first, INT32_MIN + 1));
  out.last = static_cast<int32_t>(last);
  out.defaultsPending = false;
  return SeriesPrepareWrite(series, &out);
}

void StoreSeriesValues(SeriesRecord* series, const EntryRange& range, int32_t shift, const EntryValues& values) {
  const EntryValues target =
      PrepareSeriesWrite(series, int64_t(range.first) + shift, int64_t(range.last) + shift).As<double>();
  // With range 5..10 and shift 3, entry 5 goes to entry 8. Entries the mask takes out are not
  // written.
  for (int64_t t = range.first; t <= range.last; ++t)
    if (RangeUsesEntry(&range, t)) target[t + shift] = ViewValueAt(values, t);
}

void StoreFromEntryOne(SeriesRecord* series, const double* values, int32_t count) {
  // An empty result returns before the series is prepared, so it stays untouched.
  if (!series || count < 1) return;
  const EntryValues target = PrepareSeriesWrite(series, 1, count).As<double>();
  for (int32_t k = 0; k < count; ++k) target[k + 1] = values[k];
}

// The two formulas meet at 64 entries, where both give 16. N = 10 gives 2, N = 100 gives 20, and
// fewer than 4 entries give 0.
int32_t DefaultLagCount(int64_t N) {
  if (N <= 64) return static_cast<int32_t>(N / 4);
  return static_cast<int32_t>(std::trunc(2.0 * std::sqrt(static_cast<double>(N))));
}

std::string PictureFormat(const std::string& picture) {
  std::string text = picture;
  int width = 0, decimals = 0;
  if (text.empty() || !PictureToFormat(text, &width, &decimals)) return {};
  return text;
}

void ShowInstructionReport(ReportTable& table, bool print, const std::string& window) {
  if (!print && window.empty()) return;
  ShowReport(table, window.empty() ? nullptr : window.c_str());
}

}  // namespace seriesinstr
