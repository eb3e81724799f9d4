// Sample ranges and valid-entry masks.
//
// An instruction works over an EntryRange: the ends given as its parameters
// or taken from the defaults (the SMPL, then DefaultLength), narrowed to the
// entries where its series hold data, and thinned by a mask of entries to
// skip. Masks and scratch vectors are temporary storage addressed by entry
// (EntryVector); they vanish with the instruction's temporary level.
//
// The SMPL keeps its excluded entries as an interval list: 32-bit words ended
// by 0; a positive word k starts a run of excluded entries, optionally
// followed by -m for a run ending at m (5, 7, 8, 9, 12 excluded: 5, 7, -9, 12, 0).
#pragma once
#include <cstdint>

#include "core/base/complex.h"
#include "core/base/entryvec.h"

struct SeriesRecord;

constexpr int32_t kRangeUnset = -32766;  // end not given: the default applies
constexpr int32_t kRangeEmpty = -32765;  // no usable entry

// The entry range of an instruction. Copied by value; the views point into
// temporary storage.
struct EntryRange {
  int32_t first = kRangeUnset;
  int32_t last = kRangeUnset;
  EntryMask mask;          // null: every entry of first..last is used
  EntryValues spread;      // variance series of an SPR option; null: none
  EntryValues weight;      // weight series; null: none
  bool defaultsPending = true;   // defaults not yet applied
  bool firstDefaulted = false;   // which ends the defaults supplied: only
  bool lastDefaulted = false;    // these are moved by the trimming operations
};

// The SMPL setting.
struct SmplState {
  bool inForce = false;
  int32_t start = kRangeUnset;
  int32_t end = kRangeUnset;
  int32_t* intervals = nullptr;  // permanent interval list, null for none
};
const SmplState& CurrentSmpl();
// Forgets (does not free) the SMPL: start and end unset, no list. For the
// interpreter reset, after the pool has been freed.
void ForgetSmplState();

// Compiled expression code as the evaluator knows it. The evaluator installs
// the runner; without one no expression can be readied.
struct ExpressionRunner {
  // Prepares code for repeated evaluation; false when it cannot be readied.
  bool (*ready)(const int64_t* code);
  // Evaluates the code at CurrentEntry; false when it gives no value.
  bool (*valueAt)(const int64_t* code, double* value);
};
void SetExpressionRunner(const ExpressionRunner* runner);

void RangeInitUnset(EntryRange* range);
// value when given, else kRangeUnset (and the range's defaults pending).
int32_t EntryParamOrUnset(int32_t value, bool given);

void SetSmplRange(const EntryRange* range);
void ClearSmplRange();
void SetDefaultLength(int32_t n);
// Copies the SMPL's start and end into range and returns its interval list
// (null for none); turn it into a mask with ApplyIntervalsToMask.
const int32_t* GetSmplRange(EntryRange* range);
bool IsSmplSet();

// Resolves unset ends from the SMPL and DefaultLength; error 513 when no
// last entry can be found.
void ApplyDefaultRange(EntryRange* range);
void ApplyDefaultRangeQuiet(EntryRange* range);
void ApplySmplToRange(EntryRange* range);
void RangeFillUnset(EntryRange* range, int32_t first, int32_t last);
void ApplyComplexDefaultRange(EntryRange* range);

// A fresh all-ones mask over first..last; error 511 when last < first.
EntryMask RangeAllocMask(EntryRange* range);
bool RangeIsInvalid(const EntryRange* range);
// Whether entry t is used (inside the range and not masked out).
inline bool RangeUsesEntry(const EntryRange* range, int64_t t) {
  if (t < range->first || t > range->last) return false;
  const uint8_t* m = range->mask.At(t);
  return m == nullptr || *m != 0;
}
int32_t RangeCountEntries(const EntryRange* range);
// Applies defaults and returns the count of usable entries; error 511 for an
// explicit reversed range, 510 when there are none.
int32_t RangeRequireEntries(EntryRange* range);

void BuildMaskFromSeries(EntryRange* range, SeriesRecord* series);
// Entries where the code is zero or gives no value (as above) are masked
// out; without code (or code that cannot be readied) the SMPL's list.
void BuildMaskFromExpression(EntryRange* range, const int64_t* code);
void MaskOutMissingEntries(EntryRange* range, SeriesRecord* series, int32_t lag);
bool IsMissingAt(SeriesRecord* series, int32_t t, int32_t lag);

// The interval list of the mask's excluded entries (permanent), null without
// a mask. Free it with MemFreePerm.
int32_t* CompressMaskToIntervals(const EntryRange* range);
// A fresh mask over the range with the listed entries excluded; a null list
// removes the mask.
void ApplyIntervalsToMask(EntryRange* range, const int32_t* list);

void TrimRangeToSeries(EntryRange* range, SeriesRecord* series, int32_t lag);
void TrimRangeToMask(EntryRange* range, bool trim);
void TrimRangeToDefinedRange(EntryRange* range, SeriesRecord* series);
// First and last valid entries of the series' storage; kRangeEmpty when none.
void SeriesValidRange(SeriesRecord* series, EntryRange* range);
// Prepares the series for writing over the range and copies values[t] for
// every entry t of the range (values must cover the range).
void SeriesStoreRange(SeriesRecord* series, EntryRange* range, const EntryValues& values);
void StoreResidualsSeries(const EntryValues& values, EntryRange* range);
// Values of the code at every entry of the range; exclusion 1 masks out
// missing values, 2 also negative ones, 3 also values that are not positive.
// An entry where the code gives no value (a lag before the data or, on a
// panel calendar, into another individual) holds the missing value. An empty
// view when there is no code or it cannot be readied.
EntryValues EvaluateExpressionOverRange(EntryRange* range, const int64_t* code, int exclusion);
// Temporary zeroed complex values (re, im pairs) over the range.
EntryVector<Complex> AllocComplexVector(const EntryRange* range);
// Zeroed temporary doubles over first..last.
EntryValues AllocEntryValues(int32_t first, int32_t last);
