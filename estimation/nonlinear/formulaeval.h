// Per-entry expressions of the nonlinear estimators (a formula, a start-up
// or reject test, a Jacobian or variance term), evaluated over a range many
// times with changing parameters: runs of entries at a time where the code
// allows it, entry by entry otherwise.
#pragma once
#include <cstdint>
#include <memory>

#include "core/base/entryvec.h"
#include "core/workspace/series.h"

class BlockExpression;
struct EntryRange;
struct FormulaRecord;
struct Parmset;
struct ParmsetExpansion;
struct ResultsBlock;
struct SeriesRecord;

class FormulaValues {
 public:
  FormulaValues();
  // Readies the code; a null code stands for no expression.
  explicit FormulaValues(const int64_t* code);
  ~FormulaValues();
  FormulaValues(FormulaValues&&) noexcept;
  FormulaValues& operator=(FormulaValues&&) noexcept;

  explicit operator bool() const { return code_ != nullptr; }
  // The value at entry t (the current entry is left at t); missing when the
  // code gives none.
  double ValueAt(int32_t t) const;
  // The values at the entries the range admits into out (which covers the
  // range); the others may be written too.
  void Values(const EntryRange& range, EntryValues out);

 private:
  int64_t* code_ = nullptr;
  std::unique_ptr<BlockExpression> block_;  // null when the runs cannot be taken
};

// The dependent variable's values over the range: its storage where it has
// one, else a copy; empty for null.
EntryValues DependentValues(SeriesRecord* series, const EntryRange& range);
// The formula's residual series becomes the values over the range.
void StoreFormulaResiduals(FormulaRecord* formula, const EntryValues& residuals, const EntryRange& range);

// Panel lags read as missing while the estimation evaluates formulas; an
// error on the way out turns the check back too.
struct PanelLagScope {
  uint8_t saved = PanelLagCheck;
  PanelLagScope() { PanelLagCheck = 1; }
  ~PanelLagScope() { PanelLagCheck = saved; }
  PanelLagScope(const PanelLagScope&) = delete;
  PanelLagScope& operator=(const PanelLagScope&) = delete;
};

// The block sized for the set's free parameters (DefaultParmset for null),
// with their start values and labels. Returns their number.
int32_t ReadParmsetIntoBlock(ResultsBlock* block, Parmset* set, ParmsetExpansion* expansion);
