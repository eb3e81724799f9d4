/*
 * Evaluates per-entry expressions over a range and moves series, residuals and parameters into the
 * form the estimators use. Construction readies the code and tries to build a block form of it.
 * Values takes runs of entries through that form, then hands whatever is left to ValueAt, one
 * entry at a time.
 */
#include "estimation/nonlinear/formulaeval.h"

#include <algorithm>

#include "core/base/missing.h"
#include "core/lang/blockeval.h"
#include "core/lang/evaluator.h"
#include "core/base/typecodes.h"
#include "core/lang/formulas.h"
#include "core/lang/parmsets.h"
#include "core/workspace/ranges.h"
#include "core/workspace/series.h"
#include "estimation/results/resultsblock.h"
#include "estimation/results/resultsblock.h"

FormulaValues::FormulaValues() = default;
FormulaValues::~FormulaValues() = default;
FormulaValues::FormulaValues(FormulaValues&&) noexcept = default;
FormulaValues& FormulaValues::operator=(FormulaValues&&) noexcept = default;

FormulaValues::FormulaValues(const int64_t* code) : code_(const_cast<int64_t*>(code)) {
  if (code_ == nullptr) return;
  PrepareCodeBlock(code_);
  block_ = std::make_unique<BlockExpression>();
  // A failed preparation is no error: without a block, Values goes straight to its entry loop.
  if (!block_->Prepare(code_, BlockExpression::Form::kValue, nullptr)) block_.reset();
}

double FormulaValues::ValueAt(int32_t t) const {
  CurrentEntry = t;
  const int type = RunExpression(code_);
  const EvalCell* r = EvalResultCell();
  // The low twelve bits of the type word select the result's field; an integer is widened to
  // double.
  if ((type & 0xFFF) == kTypeReal) return r->d;
  if ((type & 0xFFF) == kTypeInteger) return r->i;
  return MissingValue;
}

void FormulaValues::Values(const EntryRange& range, EntryValues out) {
  int32_t t = range.first;
  if (block_ && WorthRuns(range.first, range.last)) {
    for (; t <= range.last; t += kBlockEntries) {
      // The 64-bit difference keeps last - t + 1 from overflowing; the final run is cut to what
      // remains.
      const int count = static_cast<int>(std::min<int64_t>(kBlockEntries, int64_t(range.last) - t + 1));
      // On failure t still points at the start of this run, so the loop below recomputes it whole.
      if (!block_->Run(t, count, &out[t])) break;  // the rest entry by entry
    }
  }
  for (; t <= range.last; ++t)
    if (RangeUsesEntry(&range, t)) out[t] = ValueAt(t);
}

EntryValues DependentValues(SeriesRecord* series, const EntryRange& range) {
  if (series == nullptr) return EntryValues{};
  EntryValues view = SeriesLagView(series, 0);
  if (view) return view;
  view = AllocEntryValues(range.first, range.last);
  for (int32_t t = range.first; t <= range.last; ++t) view[t] = SeriesValueAt(series, t);
  return view;
}

void StoreFormulaResiduals(FormulaRecord* formula, const EntryValues& residuals, const EntryRange& range) {
  if (SeriesHasStorage(&formula->residuals)) SeriesClear(&formula->residuals);
  EntryRange r = range;
  SeriesStoreRange(&formula->residuals, &r, residuals);
}

int32_t ReadParmsetIntoBlock(ResultsBlock* block, Parmset* set, ParmsetExpansion* expansion) {
  // Counting comes first: it sizes the arrays that the collection then fills.
  block->nreg = CountParmsetParameters(set, expansion);
  AllocateResultsArrays(block, 0);
  CollectParmsetParameters(expansion, block->coefficients, block->labels);
  return block->nreg;
}
