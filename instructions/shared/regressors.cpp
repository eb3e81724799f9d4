/*
 * Turns regressor lists into ranges, labels and printed listings, and keeps the state that
 * instructions share about them: series encodings, the instrument list and the hooks to the
 * regression and cross-product stores. Encodings and instruments are copied into permanent blocks
 * owned here, so replacing or clearing them frees the old block. The Forget functions only drop
 * the pointers, for use once the pool has already taken the blocks back. The stores are reached
 * through installed function pointers, and until these are set a read gives an empty view and a
 * release does nothing.
 */
#include "instructions/shared/regressors.h"

#include <cstring>

#include "core/base/mem.h"
#include "core/base/output.h"
#include "core/base/typecodes.h"
#include "core/calendar/calendar.h"
#include "core/program/params.h"
#include "core/workspace/ranges.h"
#include "core/workspace/series.h"

void SeriesRangeFromSlots(SeriesRecord* series, EntryRange* range) {
  RangeInitUnset(range);
  // A slot whose type is 0 was not given, and its end stays unset for the trimming below to fill.
  range->first = EntryParamOrUnset(Slot(2).value.i, Slot(2).type != 0);
  range->last = EntryParamOrUnset(Slot(3).value.i, Slot(3).type != 0);
  TrimRangeToSeries(range, series, 0);
  if (IsSmplSet()) {
    EntryRange smpl;
    RangeInitUnset(&smpl);
    if (const int32_t* list = GetSmplRange(&smpl)) ApplyIntervalsToMask(range, list);
  }
}

namespace {

// The pointers inside encoding refer to block, so they are valid only until that block is freed.
struct EncodingEntry {
  int32_t series;
  SeriesEncoding encoding;
  void* block;  // permanent: the terms, then the weights
};
std::vector<EncodingEntry> g_encodings;
LastRegressionProvider g_provider;
// Each call to FormatRegressorLabel without a buffer overwrites this text, so two labels needed
// together must have buffers of their own.
char g_label[kRegressorLabelSize];
SeriesLagPair* g_instruments = nullptr;  // permanent
int32_t g_instrument_count = 0;

}  // namespace

// Each pair trims the same range in turn, so what remains suits all of them.
void TrimRangeToRegressors(EntryRange* range, const SeriesLagPair* pairs, int32_t count) {
  for (int32_t k = 0; k < count; ++k) TrimRangeToSeries(range, SeriesByNumber(pairs[k].series), pairs[k].lag);
}

void MaskMissingForRegressors(EntryRange* range, const SeriesLagPair* pairs, int32_t count) {
  for (int32_t k = 0; k < count; ++k) MaskOutMissingEntries(range, SeriesByNumber(pairs[k].series), pairs[k].lag);
}

std::vector<SeriesLagPair> CardRegressorPairs() {
  // The read comes first because it gives the count that sizes the vector GetRegressorPairs fills.
  const int32_t count = ReadRegressorList(0);
  std::vector<SeriesLagPair> pairs(static_cast<size_t>(count));
  if (count > 0) GetRegressorPairs(pairs.data());
  return pairs;
}

std::vector<int32_t> ParameterRegressorCodes() {
  std::vector<int32_t> codes;
  for (int32_t n = 1; n <= ParameterCount(); ++n) {
    const ParameterSlot& s = Slot(n);
    const int type = s.type & 0xFFF;
    // Empty slots are skipped, so the codes close up and their positions need not match the slot
    // numbers.
    if (type == 0) continue;
    // A series is passed by its number, a REAL is cut toward zero to a whole code, and other types
    // supply their integer value as it stands.
    if (TypeAggregate(static_cast<TypeCode>(type)) == kAggSeries)
      codes.push_back(SeriesGetNumber(static_cast<SeriesRecord*>(s.value.p)));
    else if (type == kTypeReal)
      codes.push_back(static_cast<int32_t>(s.value.d));
    else
      codes.push_back(s.value.i);
  }
  return codes;
}

const char* FormatRegressorLabel(int32_t series, int32_t lag, char* out) {
  if (out == nullptr) out = g_label;
  const char* name = SeriesGetName(SeriesByNumber(series));
  if (lag == 0)
    FormatToBuffer(out, kRegressorLabelSize, "%s", name);
  else
    FormatToBuffer(out, kRegressorLabelSize, "%s{%ld}", name, lag);
  return out;
}

char* MakeRegressorLabels(const SeriesLagPair* pairs, int32_t count, char* buffer) {
  // At least one label is allocated, so a count of 0 still requests a block of nonzero size. Label
  // i starts at byte 33 * i.
  if (buffer == nullptr) buffer = static_cast<char*>(MemAllocTemp(count > 0 ? count : 1, kRegressorLabelSize));
  for (int32_t i = 0; i < count; ++i)
    FormatRegressorLabel(pairs[i].series, pairs[i].lag, buffer + static_cast<int64_t>(i) * kRegressorLabelSize);
  return buffer;
}

// Consecutive lags are held back as a run and printed only when the run ends. Lags 1, 2, 3, 5 of X
// print "Lag(s) 1" at once, nothing for 2 and 3, then " to 3 5" when 5 breaks the run. Pairs must
// arrive grouped by series, since a series that returns later starts a new line.
void PrintRegressorList(const SeriesLagPair* pairs, int32_t count) {
  int32_t series = 0, run_start = 0, run_end = 0;
  bool open = false;          // a series has been started
  bool lag_zero_head = false;  // its first lag was 0 and "Lag(s) 0" is not shown yet
  for (int32_t k = 0; k < count; ++k) {
    const SeriesLagPair& p = pairs[k];
    if (!open || p.series != series) {
      // The previous series may have ended inside a run whose last lag is still unprinted.
      if (open && run_end != run_start) OutputPrintf(" to %ld", run_end);
      const char* name = SeriesGetName(SeriesByNumber(p.series));
      if (p.lag == 0)
        OutputPrintf("\n%s", name);
      else
        OutputPrintf("\n%s%17tLag(s) %ld", name, p.lag);
      open = true;
      lag_zero_head = p.lag == 0;
      series = p.series;
      run_start = run_end = p.lag;
      continue;
    }
    // A series with lag 0 alone shows just its name. Only when a second lag follows is the 0
    // written out, so lags 0, 1, 2 end up as "Lag(s) 0 to 2".
    if (lag_zero_head) {
      OutputPrintf("%17tLag(s) 0");
      lag_zero_head = false;
    }
    // Only a step of exactly 1 extends a run; a repeated or smaller lag starts a new one.
    if (p.lag == run_end + 1) {
      run_end = p.lag;
      continue;
    }
    if (run_end != run_start)
      OutputPrintf(" to %ld %ld", run_end, p.lag);
    else
      OutputPrintf(" %ld", p.lag);
    run_start = run_end = p.lag;
  }
  if (open && run_end != run_start) OutputPrintf(" to %ld", run_end);
  OutputPrintf("\n");
}

const SeriesEncoding* FindSeriesEncoding(int32_t series) {
  for (const EncodingEntry& e : g_encodings)
    if (e.series == series) return &e.encoding;
  return nullptr;
}

void SetSeriesEncoding(int32_t series, const SeriesLagPair* terms, const double* weights, int32_t count) {
  // A series has at most one entry, so the search can stop after removing the first match.
  for (size_t i = 0; i < g_encodings.size(); ++i) {
    if (g_encodings[i].series != series) continue;
    MemFreePerm(g_encodings[i].block);
    g_encodings.erase(g_encodings.begin() + static_cast<std::ptrdiff_t>(i));
    break;
  }
  if (count <= 0) return;
  const int64_t bytes = count * static_cast<int64_t>(sizeof(SeriesLagPair) + sizeof(double));
  void* block = MemAllocPerm(bytes, 1);
  auto* t = static_cast<SeriesLagPair*>(block);
  // One block holds both arrays, the weights directly behind the last term, so a single free
  // releases the whole encoding.
  auto* w = reinterpret_cast<double*>(t + count);
  std::memcpy(t, terms, static_cast<size_t>(count) * sizeof(SeriesLagPair));
  std::memcpy(w, weights, static_cast<size_t>(count) * sizeof(double));
  g_encodings.push_back(EncodingEntry{series, SeriesEncoding{t, w, count}, block});
}

void ForgetSeriesEncodings() { g_encodings.clear(); }

void ClearSeriesEncodings() {
  for (EncodingEntry& e : g_encodings) MemFreePerm(e.block);
  g_encodings.clear();
}

void SetLastRegressionProvider(const LastRegressionProvider& provider) { g_provider = provider; }

LastRegressionView ReadLastRegression() {
  LastRegressionView view;
  // When the provider reports false, a fresh view is returned, so anything it had partly filled in
  // is dropped.
  if (g_provider.view == nullptr || !g_provider.view(&view)) return LastRegressionView{};
  return view;
}

void ReleaseLastRegressionStore() {
  if (g_provider.release != nullptr) g_provider.release();
}

namespace {
void (*g_cross_product_release)() = nullptr;
}  // namespace

void SetCrossProductReleaseHook(void (*release)()) { g_cross_product_release = release; }

void ReleaseCrossProductStore() {
  if (g_cross_product_release != nullptr) g_cross_product_release();
}

const SeriesLagPair* CurrentInstruments(int32_t* count) {
  *count = g_instrument_count;
  // This is the internal list, not a copy; it stays valid until the list is next replaced or
  // forgotten.
  return g_instruments;
}

void SetCurrentInstruments(const SeriesLagPair* pairs, int32_t count) {
  std::vector<SeriesLagPair> distinct;
  // A negative result means the pair is not in the list yet, so the first of several equal pairs
  // is kept, in its place.
  for (int32_t i = 0; i < count; ++i)
    if (FindSeriesLagPair(distinct.data(), static_cast<int32_t>(distinct.size()), pairs[i].series, pairs[i].lag) < 0)
      distinct.push_back(pairs[i]);
  SeriesLagPair* copy = nullptr;
  if (!distinct.empty()) {
    copy = static_cast<SeriesLagPair*>(MemAllocPerm(static_cast<int64_t>(distinct.size()), sizeof(SeriesLagPair)));
    std::memcpy(copy, distinct.data(), distinct.size() * sizeof(SeriesLagPair));
  }
  // The old list is freed only after the new copy is complete, so the caller may pass the current
  // list itself. An empty list is stored as a null pointer with count 0.
  if (g_instruments != nullptr) MemFreePerm(g_instruments);
  g_instruments = copy;
  g_instrument_count = static_cast<int32_t>(distinct.size());
}

void ForgetCurrentInstruments() {
  g_instruments = nullptr;
  g_instrument_count = 0;
}
