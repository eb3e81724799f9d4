/*
 * Chooses regressors from a candidate list by F tests, then reports an ordinary least squares fit
 * on those chosen. The data are condensed once into a cross-product matrix, and Stepper makes its
 * choices by sweeping candidates in and out of that matrix without going back to the entries. The
 * handler then copies the survivors into a second results block, refits them from the rows,
 * optionally replaces the covariance with a robust one, and prints and stores the results.
 */
#include "estimation/linear/stepwise.h"

#include <algorithm>
#include <vector>

#include "core/workspace/arrays.h"
#include "core/workspace/equations.h"
#include "core/base/errors.h"
#include "core/lang/formulas.h"
#include "core/program/instable.h"
#include "core/program/progcodes.h"
#include "core/base/output.h"
#include "core/workspace/series.h"
#include "core/base/typecodes.h"
#include "estimation/linear/support.h"
#include "estimation/results/handlerargs.h"
#include "estimation/results/stdoutput.h"
#include "instructions/shared/regressors.h"
#include "numerics/linalg/dense.h"
#include "numerics/special/distributions.h"
#include "numerics/linalg/factor.h"
#include "numerics/regression/momentrows.h"
#include "numerics/regression/regwork.h"
#include "numerics/regression/robustcov.h"
#include "numerics/regression/rows.h"

namespace {


OptionList g_options;
// The order must match the list in BuildStepwiseOptions, because options are fetched by these
// positions.
enum {
  kEnt, kPri, kVcv, kSmp, kSpr, kDfc, kDef, kFrm, kFor, kSle, kSls, kMet, kUnr, kTit, kRob, kLag, kLwi, kLwf, kDam, kClu
};
enum Method { kStepwise = 1, kForward = 2, kBackward = 3 };

// The sweep state: M is (n+1) x (n+1) with the dependent variable in slot 0
// and candidate j in slot j; M(0,0) is the residual sum of squares of the
// dependent variable on the candidates swept in.
class Stepper {
 public:
  // D is the number of observations less the DFC correction, before any candidate is counted.
  // Candidates 1 to forced are exempt from removal. The candidate array is borrowed, so it must
  // outlive the stepper, and slot 0 of in_ is unused because it stands for the dependent variable.
  Stepper(std::vector<double> M, int32_t n, double D, int32_t forced, const SeriesLagPair* candidates, bool print)
      : M_(std::move(M)), n_(n), D_(D), forced_(forced), in_(static_cast<size_t>(n) + 1, 0), candidates_(candidates),
        print_(print) {}

  // Call this just for a candidate that is out: sweeping the same pivot again takes it back out,
  // while the flag and the count would still say it had entered.
  void Include(int32_t j) {
    SweepPivot(M_.data(), n_ + 1, j);
    in_[static_cast<size_t>(j)] = 1;
    ++included_;
  }
  int32_t Included() const { return included_; }
  bool IsIn(int32_t j) const { return in_[static_cast<size_t>(j)] != 0; }

  // The candidate that lowers the residual sum of squares most enters when
  // its significance is below the level; true when one entered.
  bool Add(double level) {
    const double R = Rss();
    int32_t best = 0;
    double reduction = 0.0;
    for (int32_t j = 1; j <= n_; ++j) {
      if (IsIn(j)) continue;
      // The reduction is measured with all current members kept in, so it is the candidate's
      // marginal contribution.
      const double r = R - RssWithSweep(j);
      if (best == 0 || r > reduction) {
        best = j;
        reduction = r;
      }
    }
    // Degrees of freedom are those left after the entry, hence the extra 1. Nothing enters when no
    // candidate is left, none lowers the sum, or no degrees of freedom would remain.
    const double f = D_ - included_ - 1;
    if (best == 0 || reduction == 0 || !(f > 0)) return false;
    // Here q is the new residual sum over the reduction, so f / q is the usual F statistic. With R
    // = 100, a reduction of 20, D = 50 and 4 already in, f = 45, q = 4 and F = 11.25. A q of
    // practically zero means a perfect fit, which is given significance 0 instead of a division by
    // almost nothing.
    const double q = R / reduction - 1.0;
    const double P = q > 1e-12 ? FTestSignificance(f / q, 1, f) : (R > 0 ? 0.0 : 1.0);
    if (!(P < level)) return false;
    Include(best);
    Report("In", P, best);
    return true;
  }

  // Removes, one at a time, the candidate whose removal raises the residual
  // sum of squares least, while its significance is not below the level.
  void Remove(double level) {
    for (int32_t pass = 0; pass <= n_; ++pass) {
      const double R = Rss();
      int32_t best = 0;
      double increase = 0.0;
      for (int32_t j = forced_ + 1; j <= n_; ++j) {
        if (!IsIn(j)) continue;
        const double r = RssWithSweep(j) - R;
        if (best == 0 || r < increase) {
          best = j;
          increase = r;
        }
      }
      if (best == 0) return;
      // The current fit supplies the denominator, so no extra 1 is taken off. With R = 80, an
      // increase of 4, D = 50 and 5 in, F = 4 * 45 / 80 = 2.25. A zero R gives P = 0, which stops
      // removal at any positive level.
      const double f = D_ - included_;
      const double P = R != 0 ? FTestSignificance(increase * f / R, 1, f) : 0.0;
      // Stopping here is enough: the other removable candidates raise the sum at least as much,
      // with the same f and R, so they are no less significant.
      if (P < level) return;
      // The same pivot operation that brought the candidate in takes it out, and the flag and
      // count must change with it.
      SweepPivot(M_.data(), n_ + 1, best);
      in_[static_cast<size_t>(best)] = 0;
      --included_;
      Report("Out", P, best);
    }
  }

 private:
  double Rss() const { return M_[0]; }
  // M(0,0) with candidate j swept in or out; M itself is left as it was
  // (a copy is swept, so a candidate with a zero pivot cannot spoil it).
  double RssWithSweep(int32_t j) {
    // Assigning to a member lets the trial matrix reuse its storage, as this runs for every
    // eligible candidate in each search.
    trial_ = M_;
    SweepPivot(trial_.data(), n_ + 1, j);
    return trial_[0];
  }
  void Report(const char* direction, double P, int32_t j) const {
    if (!print_) return;
    // Slots count from 1 because the dependent variable has slot 0, while the candidate array
    // counts from 0.
    const SeriesLagPair& p = candidates_[j - 1];
    OutputPrintf(" Stepping %3.3s with P=%9.6lf Variable %s\n", direction, P, FormatRegressorLabel(p.series, p.lag));
  }

  std::vector<double> M_, trial_;
  int32_t n_;
  double D_;
  int32_t forced_;
  int32_t included_ = 0;
  std::vector<uint8_t> in_;
  const SeriesLagPair* candidates_;
  bool print_;
};

void StwiseInstruction() {
  const double enter = OptionReal(kSle, 0.2);
  double stay = OptionReal(kSls, 0.2);
  const int method = OptionInt(kMet);
  // Just after an entry, Remove computes for that candidate the same F that Add did. With enter
  // 0.2 and stay 0.1, a candidate at P = 0.15 would go in and straight out again, so stay is
  // raised to at least enter.
  if (method == kStepwise && stay < enter) stay = enter;

  ResultsBlock candidates;
  RegressionRangeSpecification where = RangeFromSlots(false);
  where.sample = ArgCode(kSmp);
  where.spread = ArgCode(kSpr);
  where.cluster = ArgCode(kClu);
  const EntryValues cluster =
      ReadLinearFit(&candidates, "STWISE", "depvar", SpecificationFromOptions(-1, -1, kEnt), where);
  const EntryRange& range = candidates.range;
  const int32_t n = candidates.nreg;

  // M = sum z z' / spread, z = (y, x_1 .. x_n).
  std::vector<EntryValues> views(static_cast<size_t>(n) + 1);
  // The dependent variable goes first so that the residual sum of squares ends up in M(0,0), where
  // Stepper reads it.
  views[0] = candidates.dependentData;
  std::copy(candidates.regressorData, candidates.regressorData + n, views.begin() + 1);
  RowAccessor z;
  RowAccessorInitSeries(&z, n + 1, views.data(), &range);
  std::vector<double> M(static_cast<size_t>(n + 1) * (n + 1)), row(static_cast<size_t>(n) + 1),
      row2(static_cast<size_t>(n) + 1);
  // The same accessor serves as both sides, each with its own row buffer, to fill the full square
  // matrix that sweeping needs.
  const int32_t T = CrossProductTwoAccessors(M.data(), &z, n + 1, row.data(), &z, n + 1, row2.data(), &range);
  const int32_t dfc = OptionInt(kDfc);
  const double D = static_cast<double>(T) - dfc;
  const int32_t forced = std::clamp(OptionInt(kFor), 0, n);

  // M is moved into the stepper and must not be used afterwards.
  Stepper stepper(std::move(M), n, D, forced, candidates.regressors, ArgSwitch(kPri));
  for (int32_t j = 1; j <= n; ++j)
    if (j <= forced || method == kBackward) stepper.Include(j);
  // The starting set must leave positive degrees of freedom: a backward start with 10 candidates,
  // 10 observations and no DFC correction is refused.
  if (stepper.Included() >= D) RaiseError(1416);
  switch (method) {
    case kBackward: stepper.Remove(stay); break;
    case kForward:
      // Each success adds one candidate and none leaves, so this ends after at most n entries.
      while (stepper.Add(enter)) {
      }
      break;
    default:
      // Each entry makes the set larger or is undone by a later removal;
      // the bound only guards against a cycle.
      for (int32_t round = 0; round < 4 * (n + 1) && stepper.Add(enter); ++round) stepper.Remove(stay);
      break;
  }

  // The least-squares fit on the chosen candidates, in the list's order.
  ResultsBlock block;
  // The count must be settled before the arrays are allocated, and the regressors, dependent
  // variable and range must be filled in before the data are attached.
  block.nreg = 0;
  for (int32_t j = 1; j <= n; ++j) block.nreg += stepper.IsIn(j) ? 1 : 0;
  AllocateResultsArrays(&block, 0);
  for (int32_t j = 1, k = 0; j <= n; ++j)
    if (stepper.IsIn(j)) block.regressors[k++] = candidates.regressors[j - 1];
  block.dependent = candidates.dependent;
  block.range = candidates.range;
  AttachRegressionData(&block);
  const int32_t nreg = block.nreg;
  LeastSquaresExtras extras;
  SolveLeastSquaresFromRows(block.covariance, block.crossProductVector, block.coefficients, nullptr,
                            &block.regressorAccessor, block.dependentData, nreg, block.regressorRow, &block.range,
                            &extras);
  block.rank = nreg > 0 ? extras.rank : 0;
  EntryValues residuals = AllocEntryValues(range.first, range.last);
  ComputeResiduals(residuals, block.dependentData, &block.regressorAccessor, block.coefficients, nreg,
                   block.regressorRow, &block.range);
  block.statisticForm = kFormSmallSample;
  // Robust options affect the final covariance alone; the selection above has used the ordinary F
  // tests.
  const bool robust = RobustCovarianceAsked(kRob, kLag, kLwi, kClu);
  if (robust) {
    const double lag = OptionReal(kLag, 0.0), damping = OptionReal(kDam, 0.0);
    int32_t user_count = 0;
    const double* user_weights = SymmetricUserLagWeights(ArgObject<const ArrayDescriptor>(kLwf), &user_count);
    SetupLagWindow(&block.covarianceSettings, OptionGiven(kLag) ? &lag : nullptr, ArgChoice(kLwi), user_weights,
                   user_count, OptionGiven(kDam) ? &damping : nullptr, cluster ? &cluster : nullptr, &block.range);
    RegressionWork work;
    InitRegressorCrossProducts(&work, &block);
    work.settings = &block.covarianceSettings;
    // The least-squares matrix has to be copied into the work area first, because the sandwich
    // computation writes its result over block.covariance.
    CopyWeightMatrixToWork(&work, block.covariance);
    block.statisticForm = kFormAsymptotic;
    RobustSandwichCallback(block.covariance, &residuals, &block.range, &work);
  }

  MakeRegressorLabels(block.regressors, nreg, block.labels);
  block.kind = 63;
  block.hasFitStatistics = 1;
  block.varianceConcentrated = 1;
  block.hasCovariance = 1;
  block.robust = robust ? 1 : 0;
  block.dfCorrection = dfc;
  block.rankAdjustment = 0;
  block.logLikelihood = MissingValue;
  // The coefficients plus the residual variance.
  block.nfree = nreg + 1;
  const char* title = ArgObject<const char>(kTit);
  PrintMethodHeader(&block, ArgSwitch(kPri), title != nullptr ? title : "Stepwise Regression", nullptr);
  if (robust) PrintCovarianceKind(&block);
  PrintRegressionStatistics(&block, residuals, block.dependentData,
                            kStatDependent | kStatObservations | kStatSums | kStatFit | kStatDurbinWatson |
                                kStatLogLikelihood);
  PrintTableAndPublish(&block, ArgSwitch(kVcv));
  StoreFitOutputs(&block, residuals, FitOutputsFromOptions(kDef, kFrm, nullptr, 4, 5));
}

}  // namespace

// Assigning the whole list, rather than appending, means a repeated call cannot duplicate options.
static void BuildStepwiseOptions() {
  const int32_t per_entry = TemplateWord(kParamPerEntry, kTypeReal);
  g_options = {
      OptTyped("ENT", kTypeInteger),
      OptSwitch("PRI", 1),
      OptSwitch("VCV"),
      OptTyped("SMP", per_entry),
      OptTyped("SPR", per_entry),
      OptTyped("DFC", kTypeInteger),
      OptTyped("DEF", TemplateWord(kParamSetVariable, kTypeEquation)),
      OptTyped("FRM", TemplateWord(kParamSetVariable, tc::FrmlReal)),
      OptTyped("FOR", kTypeInteger),
      OptTyped("SLE", kTypeReal),
      OptTyped("SLS", kTypeReal),
      OptChoice("MET", {"STE", "FOR", "BAC"}, kStepwise),
      OptSwitch("UNR"),
      OptTyped("TIT", kTypeString),
      OptSwitch("ROB"),
      OptTyped("LAG", kTypeReal),
      OptChoice("LWI", {"NEW", "BAR", "DAM", "PAR", "QUA", "FLA", "PAN", "WHI", "DM1", "DM2"}, 0),
      OptTyped("LWF", tc::VectorReal),
      OptTyped("DAM", kTypeReal),
      OptTyped("CLU", per_entry),
  };
}

void RegisterStepwiseInstruction() {
  RegisterInstruction(ins::STW, kFitTemplate, &g_options, StwiseInstruction, BuildStepwiseOptions);
}
