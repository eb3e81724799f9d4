/*
 * Allocates and frees the arrays of a results block, turns (series, lag) pairs into shifted views
 * of series storage, and computes residuals from those views. A block's capacity is set first, and
 * every array is then sized from it. The views go into a row accessor, which the residual and
 * moment routines walk over an entry range. ComputeResiduals first tries a fast column-wise path
 * and falls back to fetching one row per entry. The last two functions copy a finished block's
 * terms, coefficients and variance into an equation or a formula.
 */
#include "estimation/results/resultsblock.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "core/workspace/arrays.h"
#include "core/workspace/equations.h"
#include "core/lang/formulas.h"
#include "core/base/mem.h"
#include "core/base/missing.h"
#include "core/workspace/series.h"
#include "numerics/linalg/dense.h"
#include "numerics/regression/momentrows.h"

namespace {

// A count below 1 is raised to 1, so a block with no regressors still asks the pool for one
// element per array.
template <class T>
T* Zeroed(int64_t count, bool permanent) {
  if (count < 1) count = 1;
  void* p = permanent ? MemAllocPerm(count, sizeof(T)) : MemAllocTemp(count, sizeof(T));
  std::memset(p, 0, static_cast<size_t>(count) * sizeof(T));
  return static_cast<T*>(p);
}

// The permanent flag covers only the first six arrays. The regressor views and the two work
// vectors are temporary either way, so a permanent block must not rely on them after the
// instruction ends.
void AllocateArrays(ResultsBlock* block, bool permanent) {
  const int32_t c = block->capacity;
  block->labels = Zeroed<char>(static_cast<int64_t>(c) * kRegressorLabelSize, permanent);
  block->covariance = Zeroed<double>(PackedSize(c), permanent);
  block->coefficients = Zeroed<double>(c, permanent);
  block->standardErrors = Zeroed<double>(c, permanent);
  block->tStatistics = Zeroed<double>(c, permanent);
  block->regressors = Zeroed<SeriesLagPair>(c, permanent);
  // Views and work rows never outlive an instruction.
  block->regressorData = TempEmptyViews(c);
  block->crossProductVector = TempZeroedDoubles(c);
  block->regressorRow = TempZeroedDoubles(c);
}

}  // namespace

// Detaching comes first because an array still showing this memory would otherwise point into a
// freed block. The range passed is half open: b + bytes is one past the last byte.
void DetachAndFreeBytes(void* p, int64_t bytes) {
  if (p == nullptr) return;
  const auto* b = static_cast<const std::byte*>(p);
  DetachArraysShowing(b, b + bytes);
  MemFreePerm(p);
}

// With nreg 4 and extraSlots 2 the capacity is 6, and every array gets room for 6 coefficients.
// The pointers are overwritten without freeing what they held.
void AllocateResultsArrays(ResultsBlock* block, int32_t extraSlots) {
  block->extraSlots = extraSlots;
  block->capacity = block->nreg + extraSlots;
  AllocateArrays(block, false);
  block->hasFitStatistics = 0;
  block->robust = 0;
  block->indexTermCount = 0;
  block->indexTerms = nullptr;
  block->indexCoefficients = nullptr;
  block->coefficientFlags = nullptr;
}

// Takes extraSlots as the block already holds it and, unlike the temporary version, leaves the
// flags and index terms alone. Permanent arrays the block still owns must be freed before the
// call, since their pointers are replaced.
void AllocateResultsArraysPermanent(ResultsBlock* block) {
  block->capacity = block->nreg + block->extraSlots;
  AllocateArrays(block, true);
}

// Null pointers are skipped and all are nulled afterwards, so a repeated call does nothing. The
// views and work vectors are only forgotten, as they belong to the temporary pool. Capacity keeps
// its old value.
void FreeResultsArraysPermanent(ResultsBlock* block) {
  for (void* p : {static_cast<void*>(block->labels), static_cast<void*>(block->covariance),
                  static_cast<void*>(block->coefficients), static_cast<void*>(block->standardErrors),
                  static_cast<void*>(block->tStatistics), static_cast<void*>(block->regressors)})
    if (p != nullptr) MemFreePerm(p);
  block->labels = nullptr;
  block->covariance = block->coefficients = block->standardErrors = block->tStatistics = nullptr;
  block->regressors = nullptr;
  block->regressorData = nullptr;
  block->crossProductVector = block->regressorRow = nullptr;
}

// Only the entry bounds move; the base pointer stays. A series allocated over 1 to 100 with lag 2
// gives a view over 3 to 102, whose entry 10 reads the series at 8. Series whose elements are not
// 8 bytes wide also give an empty view, because the base is read as doubles.
EntryValues SeriesLagView(SeriesRecord* series, int32_t lag) {
  if (series == nullptr || series->neverMissing || series->base == nullptr || series->elementSize != 8)
    return EntryValues{};
  return EntryValues{reinterpret_cast<double*>(series->base), series->allocFirst + lag, series->allocLast + lag};
}

void GetRegressorDataPointers(const SeriesLagPair* pairs, int32_t count, EntryValues* out) {
  for (int32_t i = 0; i < count; ++i) out[i] = SeriesLagView(SeriesByNumber(pairs[i].series), pairs[i].lag);
}

// The two pseudo numbers are tested before any lookup, so SeriesByNumber is called only for the
// other pairs.
void GetRegressorDataPointersWithPseudo(const SeriesLagPair* pairs, int32_t count, EntryValues* out,
                                        const EntryValues& movingAverage, const EntryValues& variance) {
  auto shifted = [](const EntryValues& v, int32_t lag) {
    return v ? EntryValues{v.base, v.first + lag, v.last + lag} : EntryValues{};
  };
  for (int32_t i = 0; i < count; ++i) {
    if (pairs[i].series == kSeriesNumberMvgAvge)
      out[i] = shifted(movingAverage, pairs[i].lag);
    else if (pairs[i].series == kSeriesNumberGarchV)
      out[i] = shifted(variance, pairs[i].lag);
    else
      out[i] = SeriesLagView(SeriesByNumber(pairs[i].series), pairs[i].lag);
  }
}

namespace {
// ComputeResiduals for rows of plain series views that cover the whole range
// (the usual linear regression), a run of entries at a time, a column at a
// time. Each fitted value is summed in the order of the row's elements, as
// VecDot sums it, so the residuals have the same bits. False when the rows are
// not of that kind.
bool ResidualsOfSeriesRows(EntryValues residuals, const EntryValues& dependent, const RowAccessor* accessor,
                           const double* coefficients, int32_t n, const EntryRange* range) {
  // The column loops read the views directly, so they are valid only for the plain series element
  // function, no row function, no skip test other than the mask, and exactly n elements per row.
  if (accessor->element != RowAccessorSeriesElement || accessor->rowFunction != nullptr ||
      (accessor->skip != nullptr && accessor->skip != RowAccessorMaskTest) || accessor->count != n)
    return false;
  const int64_t first = range->first, last = range->last;
  auto covers = [&](const EntryValues& v) { return v.Covers(first) && v.Covers(last); };
  // A view is one contiguous stretch, so covering both ends means covering the whole range.
  if (!covers(residuals) || !covers(dependent)) return false;
  // Entry by entry, a residual stored into a series that a view reads at
  // another entry (the residuals into X with X{1} a regressor) is read back
  // by the later entries: such rows stay entry by entry.
  const double* r_lo = residuals.base + (first - residuals.first);
  const double* r_hi = residuals.base + (last - residuals.first);
  auto shifted_overlap = [&](const EntryValues& v) {
    const double* v_lo = v.base + (first - v.first);
    const double* v_hi = v.base + (last - v.first);
    // An identical start is allowed: each entry is then read before its own residual overwrites
    // it, and later runs read entries not yet written. With residuals going into X and X{1} a
    // regressor, the view starts one double lower and overlaps, so the fast path is refused.
    return v_lo != r_lo && v_lo <= r_hi && r_lo <= v_hi;
  };
  if (shifted_overlap(dependent)) return false;
  for (int32_t i = 0; i < n; ++i)
    if (accessor->series[i] && (!covers(accessor->series[i]) || shifted_overlap(accessor->series[i]))) return false;
  const EntryMask* mask = accessor->skip != nullptr ? static_cast<const EntryMask*>(accessor->skipData) : nullptr;
  if (mask != nullptr && !*mask) mask = nullptr;
  // Fitted values are built in a fixed stack buffer; a range of 600 entries is handled as runs of
  // 256, 256 and 88.
  constexpr int64_t kRun = 256;
  double fit[kRun];
  for (int64_t from = first; from <= last; from += kRun) {
    const int64_t count = std::min<int64_t>(kRun, last - from + 1);
    for (int64_t k = 0; k < count; ++k) fit[k] = 0.0;
    for (int32_t i = 0; i < n; ++i) {
      const double b = coefficients[i];
      const EntryValues& v = accessor->series[i];
      // An empty view stands for the constant, so its column contributes 1 times the coefficient.
      if (!v) {
        for (int64_t k = 0; k < count; ++k) fit[k] += 1.0 * b;
      } else {
        const double* x = v.base + (from - v.first);
        for (int64_t k = 0; k < count; ++k) fit[k] += x[k] * b;
      }
    }
    const double* y = dependent.base + (from - dependent.first);
    double* r = residuals.base + (from - residuals.first);
    if (mask == nullptr) {
      for (int64_t k = 0; k < count; ++k) r[k] = y[k] - fit[k];
    } else {
      for (int64_t k = 0; k < count; ++k) {
        const uint8_t* m = mask->At(from + k);
        // Entries outside the mask's bounds (null) are treated like those marked 0.
        r[k] = m == nullptr || *m == 0 ? MissingValue : y[k] - fit[k];
      }
    }
  }
  return true;
}
}  // namespace

// An empty range writes nothing. On the slow path, entries outside the residual view are passed
// over without fetching a row. The row argument is scratch space for at least n doubles and is
// left untouched by the fast path.
void ComputeResiduals(EntryValues residuals, const EntryValues& dependent, const RowAccessor* accessor,
                      const double* coefficients, int32_t n, double* row, const EntryRange* range) {
  if (range->first <= range->last && ResidualsOfSeriesRows(residuals, dependent, accessor, coefficients, n, range))
    return;
  for (int64_t t = range->first; t <= range->last; ++t) {
    double* r = residuals.At(t);
    if (r == nullptr) continue;
    *r = RowAccessorFetch(accessor, t, row) ? ViewValueAt(dependent, t) - VecDot(row, coefficients, n)
                                            : MissingValue;
  }
}

// The row needs n + 1 doubles: the regressors in 0 to n - 1 and the dependent variable at n. The
// two outputs are bounded separately, so an entry may be written to one and not the other.
void ComputeResidualsFromRow(EntryValues residuals, EntryValues dependentOut, const RowAccessor* accessor,
                             const double* coefficients, int32_t n, double* row, const EntryRange* range) {
  for (int64_t t = range->first; t <= range->last; ++t) {
    const bool fetched = RowAccessorFetch(accessor, t, row);
    if (double* d = dependentOut.At(t)) *d = fetched ? row[n] : MissingValue;
    if (double* r = residuals.At(t)) *r = fetched ? row[n] - VecDot(row, coefficients, n) : MissingValue;
  }
}

// Changes the caller's range by clearing defaultsPending. The views and work row are temporary,
// and whether means is null selects centring.
int32_t ComputeRobustCovariance(double* out, const SeriesLagPair* pairs, int32_t count, EntryRange* range,
                             double* means) {
  range->defaultsPending = false;
  EntryValues* views = TempEmptyViews(count);
  GetRegressorDataPointers(pairs, count, views);
  RowAccessor accessor;
  RowAccessorInitSeries(&accessor, count, views, range);
  double* row = TempZeroedDoubles(count);
  return McovAccumulate(out, means, &accessor, count, row, range,
                        means != nullptr ? kMcovCentre | kMcovDivide : kMcovDivide);
}

// A null equation is ignored. Terms and coefficients are set first, and the formula is rebuilt
// last, once the dependent variable, residuals and variance are in place.
void StoreResultsInEquation(const ResultsBlock* block, EquationRecord* equation, const EntryValues& residuals) {
  if (equation == nullptr) return;
  std::vector<EquationTerm> terms(static_cast<size_t>(block->nreg));
  for (int32_t i = 0; i < block->nreg; ++i)
    terms[static_cast<size_t>(i)] = EquationTerm{SeriesByNumber(block->regressors[i].series), block->regressors[i].lag};
  EquationSetTerms(equation, block->nreg, terms.data(), block->coefficients);
  EquationSetDependent(equation, block->dependent);
  // A local copy, because the block is const and the call takes the range by a pointer that is
  // not.
  EntryRange range = block->range;
  if (residuals)
    EquationStoreResiduals(equation, &residuals, &range);
  else
    EquationStoreResiduals(equation, nullptr, &range);
  EquationSetVariance(equation, block->seesq);
  EquationToFormula(equation);
}

// Builds the same term list as StoreResultsInEquation but stores no residuals.
void StoreResultsInFormula(const ResultsBlock* block, FormulaRecord* formula) {
  if (formula == nullptr) return;
  std::vector<EquationTerm> terms(static_cast<size_t>(block->nreg));
  for (int32_t i = 0; i < block->nreg; ++i)
    terms[static_cast<size_t>(i)] = EquationTerm{SeriesByNumber(block->regressors[i].series), block->regressors[i].lag};
  FormulaBuildLinear(formula, block->nreg, terms.data(), block->coefficients, nullptr, nullptr);
  formula->dependent = block->dependent;
  FormulaSetVariance(formula, block->seesq);
}
