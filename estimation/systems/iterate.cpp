/*
 * Re-estimates the coefficients of an equation held in the workspace and writes the estimates,
 * residuals and variance back into it. The handler splits the equation's terms into ordinary
 * regressors and moving-average terms. Without the latter a single linear least squares solve is
 * enough; with them the residual recursion goes to the Gauss-Newton optimiser as a set of
 * callbacks. Those callbacks share one work record whose row accessor reads the very residuals the
 * recursion is writing, so entries must be computed in ascending order. Both paths fill the same
 * results block, from which printing, storing and publishing follow.
 */
#include "estimation/systems/iterate.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/base/errors.h"
#include "core/base/missing.h"
#include "core/program/progcodes.h"
#include "core/workspace/equations.h"
#include "core/lang/formulas.h"
#include "core/workspace/ranges.h"
#include "core/workspace/series.h"
#include "estimation/linear/support.h"
#include "estimation/results/handlerargs.h"
#include "estimation/results/adaptors.h"
#include "estimation/results/stdoutput.h"
#include "instructions/shared/regressors.h"
#include "numerics/linalg/dense.h"
#include "numerics/optim/optim.h"
#include "numerics/optim/optim_gauss.h"
#include "numerics/optim/optim_hill.h"
#include "numerics/regression/rows.h"

namespace {

OptionList g_options;
// Positions in the option list, in the order BuildIterateOptions fills it: PRI is 0, SUB is 7. An
// option inserted in one place needs the same position in the other, or handlers read a
// neighbour's value.
enum { kPri, kVcv, kDfc, kIte, kTra, kSta, kCvc, kSub };

// A residual beyond this size makes the trial fail.
constexpr double kLargestResidual = 1e100;

// What the callbacks receive through their user pointer. It lives on the stack of
// IterateInstruction, so it must not be kept beyond that call.
struct IterateWork {
  EntryRange range;
  EntryValues dependent;
  RowAccessor accessor;        // the regressors; moving-average columns read the residuals
  // Room for one row of k values, borrowed from the results block; each fetch overwrites the row
  // before it.
  double* row = nullptr;
  int32_t k = 0;
  // Parallel to maPositions: element j of both describes the same term. A moving-average term of
  // lag 2 standing fourth in the equation gives lag 2 here and position 3 there.
  std::vector<int32_t> maLags;       // lag of each moving-average term
  std::vector<int32_t> maPositions;  // its coefficient
  EntryValues buffer;                // the residuals the moving-average columns read
};

// e_t = y_t - x_t'b in entry order; the moving-average columns read the
// residuals already computed (zero before the range).
bool IterateResiduals(const double* b, EntryValues e, const EntryRange& range, void* user) {
  auto* w = static_cast<IterateWork*>(user);
  for (int32_t t = range.first; t <= range.last; ++t) {
    // The fetch has to come after the store of the earlier entries: a moving-average column of lag
    // 1 picks up the residual written in the previous pass. For this e must be the storage the
    // accessor reads.
    RowAccessorFetch(&w->accessor, t, w->row);
    const double r = w->dependent[t] - VecDot(w->row, b, w->k);
    // The negated comparison also catches NaN, for which a plain r > limit would be false. An
    // explosive trial thus stops at its first huge residual instead of running on to infinity.
    if (!(std::fabs(r) <= kLargestResidual)) return false;
    e[t] = r;
  }
  return true;
}

// d_t = -x_t,i - sum_j theta_j d_{t - lag_j}, zero before the range.
void IterateDerivative(const double* b, EntryValues d, int32_t i, EntryValues, const EntryRange& range, void* user) {
  auto* w = static_cast<IterateWork*>(user);
  for (int32_t t = range.first; t <= range.last; ++t) {
    RowAccessorFetch(&w->accessor, t, w->row);
    double v = -w->row[i];
    // The room before the range must hold zeros, since d is read back by up to the largest lag.
    // With one term of lag 1, theta 0.5 and x = 1 throughout, the values run -1, -0.5, -0.75.
    for (size_t j = 0; j < w->maLags.size(); ++j) v -= b[w->maPositions[j]] * d[t - w->maLags[j]];
    d[t] = v;
  }
}

// Recomputes the residuals in the shared buffer, replacing those of the previous evaluation. A
// failed recursion turns into MissingValue, which marks the trial point as unusable.
double IterateObjective(const double* b, void* user) {
  auto* w = static_cast<IterateWork*>(user);
  return IterateResiduals(b, w->buffer, w->range, user) ? WeightedSumSquares(w->buffer, &w->range) : MissingValue;
}

// Lets the optimiser use the row-based least squares solver, with the derivative series as the
// rows and the residuals as the left-hand side.
bool CrossProducts(double* H, double* g, double* d, double* w, RowAccessor* accessor, EntryValues e, int32_t n,
                   double* row, const EntryRange& range, void*) {
  return SolveLeastSquaresFromRows(H, g, d, w, accessor, e, n, row, &range);
}
double SumOfSquares(EntryValues e, const EntryRange& range, void*) { return WeightedSumSquares(e, &range); }

// Carries out one ITERATE statement: sorts the terms, settles the range, estimates by one of two
// paths, then prints, updates the equation and publishes. Slot 1 is the equation, 2 and 3 the
// range, 4 the residual series, 5 the coefficient series.
void IterateInstruction() {
  auto* eq = static_cast<EquationRecord*>(Slot(1).value.p);
  if (Slot(1).type == 0 || eq == nullptr) RaiseError(403, "ITERATE", "equation");
  EquationCheckDefined(eq, false);
  const int32_t k = eq->count;

  ResultsBlock block;
  block.nreg = k;
  AllocateResultsArrays(&block, 0);
  block.dependent = eq->dependent;
  const int32_t ma_number = kSeriesNumberMvgAvge;
  std::vector<SeriesLagPair> ordinary;
  IterateWork work;
  work.k = k;
  int32_t largest = 0, ar_terms = 0;
  for (int32_t i = 0; i < k; ++i) {
    const EquationTerm& term = eq->terms[i];
    const int32_t number = SeriesGetNumber(term.series);
    block.regressors[i] = SeriesLagPair{number, term.lag};
    if (number == ma_number) {
      work.maLags.push_back(term.lag);
      work.maPositions.push_back(i);
      largest = std::max(largest, term.lag);
    } else {
      ordinary.push_back(block.regressors[i]);
      // Own lags of the dependent variable are counted because they, together with the
      // moving-average terms, form the correction passed to the Q statistic.
      if (term.series == eq->dependent && term.lag > 0) ++ar_terms;
    }
  }
  const bool moving_average = !work.maLags.empty();

  // The range: from STA when given, else the start parameter; trimmed and
  // masked to the dependent variable and the ordinary regressors.
  EntryRange& range = block.range;
  RangeInitUnset(&range);
  const int32_t recursion_start = OptionInt(kSta);
  const bool first_given = Slot(2).type != 0;
  if (recursion_start != 0)
    range.first = recursion_start;
  else
    range.first = EntryParamOrUnset(Slot(2).value.i, first_given);
  range.last = EntryParamOrUnset(Slot(3).value.i, Slot(3).type != 0);
  if (block.dependent != nullptr) TrimRangeToSeries(&range, block.dependent, 0);
  // Only the ordinary regressors may shorten the range; the moving-average columns are residuals
  // that do not exist yet.
  TrimRangeToRegressors(&range, ordinary.data(), static_cast<int32_t>(ordinary.size()));
  if (block.dependent != nullptr) MaskOutMissingEntries(&range, block.dependent, 0);
  MaskMissingForRegressors(&range, ordinary.data(), static_cast<int32_t>(ordinary.size()));
  RangeRequireEntries(&range);
  EntryRange stored = range;  // where the residuals are written
  // Estimation may start before the requested entry so the recursion can settle. With STA 50 and a
  // start parameter of 60, the residuals are computed from 50 but stored from 60.
  if (recursion_start != 0 && first_given) stored.first = std::max(range.first, Slot(2).value.i);

  block.dependentData = AllocEntryValues(range.first, range.last);
  for (int32_t t = range.first; t <= range.last; ++t)
    block.dependentData[t] = block.dependent != nullptr ? SeriesValueAt(block.dependent, t) : MissingValue;
  work.dependent = block.dependentData;
  work.range = range;
  work.row = block.regressorRow;

  NonlinOptContext context;
  NonlinOptInit(&context, k, false);
  context.settings.trace = ArgSwitch(kTra) ? 1 : 0;
  EntryValues residuals;
  if (moving_average) {
    // The recursion needs every entry of the range.
    for (int32_t t = range.first; t <= range.last; ++t)
      if (!RangeUsesEntry(&range, t)) RaiseError(1420);
    // Each entry has just been found in use, so the mask carries no information. The copy in work
    // was taken with the mask and has to be refreshed too.
    range.mask = EntryMask{};
    work.range = range;
    EquationCheckDefined(eq, true);
    // The equation's present coefficients are the start values, hence the stricter check just
    // before.
    VecCopy(EquationCoefficients(eq), context.x, k);
    context.settings.iteration_limit = OptionInt(kIte);
    context.settings.subiteration_limit = OptionInt(kSub);
    if (OptionGiven(kCvc)) {
      const double cvc = OptionReal(kCvc, MissingValue);
      if (IsValidValue(cvc)) context.settings.convergence = cvc;
    }
    HillClimbWorkInit(&context, k, false);
    GaussNewtonWorkInit(&context, k, range, false);
    // Zero residuals and derivatives before the range.
    context.residuals = AllocEntryValues(range.first - 2 * largest, range.last);
    // The recursion reads zeros before the range. With a range from 10 and a largest lag of 4, the
    // derivatives begin at 6 and the residuals at 2.
    for (int32_t i = 0; i < k; ++i) context.derivatives[i] = AllocEntryValues(range.first - largest, range.last);
    // Points the moving-average columns at context.residuals, so that array must be allocated
    // first and must not be replaced afterwards.
    GetRegressorDataPointersWithPseudo(block.regressors, k, block.regressorData, context.residuals, EntryValues{});
    RowAccessorInitSeries(&work.accessor, k, block.regressorData, nullptr);
    RowAccessorInitSeries(&context.accessor, k, context.derivatives, nullptr);
    context.residual_fn = IterateResiduals;
    context.derivative_fn = IterateDerivative;
    context.cross_product_fn = CrossProducts;
    context.sum_squares_fn = SumOfSquares;
    context.objective = IterateObjective;
    // The objective has to write where the moving-average columns read; a separate buffer would
    // feed the recursion stale residuals.
    work.buffer = context.residuals;
    context.user = &work;
    GaussNewtonRun(&context, &work);
    // The covariance from the derivatives at the estimates.
    double rss = 0;
    // Trials of the search wrote to the same residual storage, so the final point is evaluated
    // once more before the estimates, H and the residuals are taken over.
    GaussNewtonEvaluate(&rss, &context, &work);
    VecCopy(context.x, block.coefficients, k);
    VecCopy(context.H, block.covariance, static_cast<int32_t>(PackedSize(k)));
    residuals = context.residuals;
  } else {
    GetRegressorDataPointers(block.regressors, k, block.regressorData);
    // There is no recursion on this path, so gaps in the sample are allowed and the accessor gets
    // the range with its mask.
    RowAccessorInitSeries(&block.regressorAccessor, k, block.regressorData, &range);
    SolveLeastSquaresFromRows(block.covariance, block.crossProductVector, block.coefficients, nullptr,
                              &block.regressorAccessor, block.dependentData, k, block.regressorRow, &range);
    residuals = AllocEntryValues(range.first, range.last);
    ComputeResiduals(residuals, block.dependentData, &block.regressorAccessor, block.coefficients, k,
                     block.regressorRow, &range);
  }

  block.kind = kRegKindCoefficients | kRegKindCovariance | kRegKindLinearIndex | kRegKindRegressors;
  block.varianceConcentrated = 1;
  block.hasFitStatistics = 1;
  block.hasCovariance = 1;
  block.statisticForm = kFormSmallSample;
  block.dfCorrection = OptionInt(kDfc);
  block.rankAdjustment = 0;
  block.nfree = k;
  block.logLikelihood = MissingValue;
  MakeRegressorLabels(block.regressors, k, block.labels);
  // A coefficient that the derivatives at the estimates leave out has no
  // standard error (NA, with a warning), not one of 0.
  if (moving_average) MarkUnidentifiedCoefficients(&block, context.w);

  PrintMethodHeader(&block, ArgSwitch(kPri), "ITERATE Equation",
                    moving_average ? "Nonlinear Least Squares" : "Linear Least Squares");
  if (moving_average && !block.noOutput) PrintConvergenceStatus(&block, &context);
  PrintRegressionStatistics(&block, residuals, block.dependentData,
                            kStatDependent | kStatObservations | kStatSums | kStatFit | kStatDurbinWatson |
                                kStatLogLikelihood);
  PrintQStatistic(&block, residuals, &range, ar_terms + static_cast<int32_t>(work.maLags.size()));
  CoefficientTableRequest request;
  FillCoefficientTableRequest(&block, &request);
  PrintCoefficientTable(request);

  // The equation takes the estimates.
  std::vector<EquationTerm> terms(eq->terms, eq->terms + k);
  // The terms are passed from a copy, as the call replaces the equation's own list.
  EquationSetTerms(eq, k, terms.data(), block.coefficients);
  EquationSetIdentity(eq, false);
  EquationStoreResiduals(eq, &residuals, &stored);
  EquationSetVariance(eq, block.seesq);
  // Follows the setters, so the formula is built from the new coefficients.
  EquationToFormula(eq);

  PublishResultsBlock(&block, ArgSwitch(kVcv),
                      kPublishArrays | kPublishVariance | kPublishCounts | kPublishStdErrors | kPublishSave);
  if (moving_average) SetConvergenceVariables(&context, nullptr, 0);
  StoreResidualSeries(&block, ArgSeries(4), residuals, &stored);
  StoreValuesAsSeries(ArgSeries(5), block.coefficients, k);
}

}  // namespace

static void BuildIterateOptions() {
  g_options = {OptSwitch("PRI", 1),          OptSwitch("VCV"), OptTyped("DFC", kTypeInteger),
               OptTyped("ITE", kTypeInteger, 100), OptSwitch("TRA"), OptTyped("STA", kTypeInteger),
               OptTyped("CVC", kTypeReal),   OptTyped("SUB", kTypeInteger, 30)};
}

void RegisterIterateInstruction() {
  // The range word takes two slots, which puts the two series at 4 and 5.
  static const ParamTemplateWord kTemplate[] = {TemplateWord(kParamValue, kTypeEquation), TemplateWord(kParamRange, 0),
                                                TemplateWord(kParamSeries, tc::SeriesReal),
                                                TemplateWord(kParamSeries, tc::SeriesReal), 0};
  RegisterInstruction(ins::ITE, kTemplate, &g_options, IterateInstruction, BuildIterateOptions);
}
