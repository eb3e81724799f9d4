/*
 * Fits a linear equation at a chosen fractile of the error, 0.5 unless another is given, by
 * minimising weighted absolute residuals with the simplex method. The usable rows are written
 * directly into the simplex tableau, which is solved in place, and both the coefficients and the
 * residuals are read back from its last column. A kernel density estimate at the residuals' own
 * fractile then gives the scale of the coefficient covariance, and the inverted cross products of
 * the regressors give its shape.
 */
#include "estimation/linear/rreg.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "core/workspace/equations.h"
#include "core/base/errors.h"
#include "core/lang/formulas.h"
#include "core/program/instable.h"
#include "core/program/progcodes.h"
#include "core/base/missing.h"
#include "core/base/output.h"
#include "core/workspace/reserved.h"
#include "core/base/typecodes.h"
#include "estimation/linear/support.h"
#include "estimation/results/handlerargs.h"
#include "estimation/results/laststore.h"
#include "estimation/results/stdoutput.h"
#include "instructions/shared/regressors.h"
#include "numerics/linalg/dense.h"
#include "numerics/stats/kernel.h"
#include "numerics/optim/lad.h"
#include "numerics/regression/momentrows.h"
#include "numerics/optim/optim.h"
#include "numerics/regression/rows.h"
#include "numerics/stats/sort.h"

namespace {


OptionList g_options;
// These are positions in the option list, so kDef to kIte must keep the order in which
// BuildRregOptions appends its options after those of LinearFitOptions.
enum { kEnt, kEqu, kLas, kPri, kVcv, kSmp, kSpr, kDef, kFrm, kTit, kMet, kQua, kBan, kXxs, kIte };
enum Method { kLad = 1, kQuantile = 2 };

void RregInstruction() {
  ResultsBlock block;
  ReadLinearFitFromOptions(&block, "RREG");
  const EntryRange& range = block.range;
  const int32_t n = block.nreg;

  // The usable entries in entry order: T rows of the regressors, then y.
  std::vector<int32_t> entries;
  // A separate first pass is needed because the tableau is sized by T. The list also maps tableau
  // row i back to its entry when the residuals are unpacked.
  for (int64_t t = range.first; t <= range.last; ++t)
    if (RowAccessorFetch(&block.regressorAccessor, t, block.regressorRow)) entries.push_back(t);
  const int32_t T = static_cast<int32_t>(entries.size());
  // Straight into the simplex's tableau: column j holds regressor j (y last)
  // in its first T rows.
  double* tableau = QuantileRegressionTableau(T, n);
  // Each column has n further rows below the T observations; after the solve, those rows of the
  // last column hold the coefficients with their signs reversed. With T = 100 and n = 3 a column
  // is 103 long.
  const size_t ld = static_cast<size_t>(T) + n;
  for (int32_t i = 0; i < T; ++i) {
    const int32_t t = entries[static_cast<size_t>(i)];
    RowAccessorFetch(&block.regressorAccessor, t, block.regressorRow);
    for (int32_t j = 0; j < n; ++j) tableau[static_cast<size_t>(i) + static_cast<size_t>(j) * ld] = block.regressorRow[j];
    tableau[static_cast<size_t>(i) + static_cast<size_t>(n) * ld] = ViewValueAt(block.dependentData, t);
  }

  const int method = OptionInt(kMet);
  const double q = method == kQuantile ? OptionReal(kQua, 0.5) : 0.5;
  // LAD has fixed q at 0.5 whatever QUA holds. Both ends are excluded, and the negated form of the
  // test also rejects a NaN.
  if (!(q > 0.0 && q < 1.0)) RaiseError(1505, "QUANTILE", q, "strictly between 0 and 1");
  NonlinOptContext context;
  NonlinOptInit(&context, n, false);
  // The default limit grows with the regressors but not below 100: 10 regressors give 100, 30 give
  // 150.
  context.settings.iteration_limit = OptionGiven(kIte) ? OptionInt(kIte) : std::max(5 * n, 100);
  std::vector<int32_t> basis(static_cast<size_t>(std::max(n, 1)), -1);
  double V = QuantileRegressionSimplexOn(tableau, T, n, q, &context, basis.data());
  // At q = 0.5 each absolute residual has weight one half, so doubling gives the plain sum:
  // residuals 2 and -4 give 3, then 6. QUA at 0.5 keeps the halved value.
  if (method == kLad) V *= 2.0;
  const int64_t rows = static_cast<int64_t>(T) + n;
  const double* last_column = tableau + rows * n;
  for (int32_t j = 0; j < n; ++j) block.coefficients[j] = -last_column[T + j];
  EntryValues residuals = AllocEntryValues(range.first, range.last);
  for (int64_t t = range.first; t <= range.last; ++t) residuals[t] = MissingValue;
  for (int32_t i = 0; i < T; ++i) residuals[entries[static_cast<size_t>(i)]] = last_column[i];

  // The density of the residuals at their q fractile, Gaussian kernel. The
  // fit passes through its n basic observations: their residuals are 0 by
  // construction, not draws of the error, and would pile up at the quantile
  // (inflating the density, shrinking every standard error), so they are
  // left out (only when exactly 0: a column that rank-deficient regressors
  // filled without a pivot is no such row). A fit with no other observation
  // keeps them all.
  EntryValues drawn = residuals;
  if (T > n) {
    // The exclusions go into separate storage because the complete residuals are still needed for
    // the statistics and the stored series.
    drawn = AllocEntryValues(range.first, range.last);
    for (int64_t t = range.first; t <= range.last; ++t) drawn[t] = residuals[t];
    for (const int32_t i : basis)
      if (i >= 0 && last_column[i] == 0.0) drawn[entries[static_cast<size_t>(i)]] = MissingValue;
  }
  const double** sorted = nullptr;
  int32_t valid = 0;
  // The rule is computed even when BAN supplies the bandwidth, since this call also delivers the
  // sorted index and valid count used by the next two steps.
  const double rule = KernelBandwidthRule(drawn, &range, &sorted, &valid);
  const double h = OptionGiven(kBan) ? OptionReal(kBan, rule) : rule;
  const double at = FractileFromSortedIndex(sorted, valid, q);
  const double density = GaussianDensityFromSorted(sorted, valid, at, h);
  McovAccumulate(block.covariance, nullptr, &block.regressorAccessor, n, block.regressorRow, &range, 0);
  block.rank = InvertPacked(block.covariance, n);
  // Unless XXS replaces it, the multiplier is q(1-q) over the squared density: q = 0.5 and a
  // density of 0.4 give 0.25 / 0.16 = 1.5625.
  const double scale = OptionGiven(kXxs) ? OptionReal(kXxs, 1.0) : q * (1.0 - q) / (density * density);

  MakeRegressorLabels(block.regressors, n, block.labels);
  block.kind = 63;
  block.statisticForm = kFormSmallSample;
  block.hasFitStatistics = 0;
  block.hasCovariance = 1;
  block.dfCorrection = 0;
  block.rankAdjustment = 0;
  block.functionValue = V;
  block.logLikelihood = MissingValue;
  // An estimated scale counts as one more free parameter; one supplied through XXS does not.
  block.nfree = n + (OptionGiven(kXxs) ? 0 : 1);
  // The buffer is declared at this level because method_text may point into it until the header is
  // printed.
  char quantile_text[64];
  const char* method_text = ArgObject<const char>(kTit);
  if (method_text == nullptr && method == kLad) method_text = "Least Absolute Deviations";
  if (method_text == nullptr) {
    FormatToBuffer(quantile_text, sizeof quantile_text, "Quantile(%lg) Regression", q);
    method_text = quantile_text;
  }
  PrintMethodHeader(&block, ArgSwitch(kPri), "Linear Model", method_text);
  PrintConvergenceStatus(&block, &context);
  PrintRegressionStatistics(&block, residuals, block.dependentData,
                            kStatDependent | kStatObservations | kStatSums | kStatDurbinWatson | kStatFunctionValue);
  // This is a covariance multiplier, not a residual variance, which is why the variance is masked
  // out of what the next call publishes.
  block.seesq = scale;
  PrintTableAndPublish(&block, ArgSwitch(kVcv), kPublishSingleEquation & ~kPublishVariance);
  StoreFitOutputs(&block, residuals, FitOutputsFromOptions(kDef, kFrm, ArgObject<EquationRecord>(kEqu), 4, 0));
  SetReservedValue("%EBW", h);
  SetReservedValue("%FUNCVAL", V);
}

}  // namespace

static void BuildRregOptions() {
  g_options = LinearFitOptions();
  g_options.insert(g_options.end(), {
      OptTyped("DEF", TemplateWord(kParamSetVariable, kTypeEquation)),
      OptTyped("FRM", TemplateWord(kParamSetVariable, tc::FrmlReal)),
      OptTyped("TIT", kTypeString),
      OptChoice("MET", {"LAD", "QUA"}, kLad),
      OptTyped("QUA", kTypeReal),
      OptTyped("BAN", kTypeReal),
      OptTyped("XXS", kTypeReal),
      OptTyped("ITE", kTypeInteger),
  });
}

void RegisterRregInstruction() {
  RegisterInstruction(ins::RRE, kFitTemplateNoCoefficients, &g_options, RregInstruction, BuildRregOptions);
}
