/*
 * Fits a linear equation by least squares, by instrumental variables or GMM, or from stored cross
 * products, or takes coefficients and covariance as given, then prints and publishes the result.
 * LinregInstruction carries one ResultsBlock through its numbered steps: specification, range,
 * estimation passes, covariance, description and output. A RegressionWork holds the moments and
 * the weight matrix between passes. In the estimating branches block.covariance changes meaning on
 * the way: it ends a pass as an inverse cross-product matrix, and a robust covariance then
 * replaces it.
 */
#include "estimation/linear/linreg.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/workspace/arrays.h"
#include "core/workspace/equations.h"
#include "core/base/errors.h"
#include "core/lang/formulas.h"
#include "core/program/instable.h"
#include "core/program/lagcards.h"
#include "core/base/mem.h"
#include "core/base/missing.h"
#include "core/program/options.h"
#include "core/base/output.h"
#include "core/program/params.h"
#include "core/program/progcodes.h"
#include "core/workspace/ranges.h"
#include "core/workspace/reserved.h"
#include "core/workspace/series.h"
#include "core/base/typecodes.h"
#include "estimation/linear/crossproduct.h"
#include "estimation/linear/support.h"
#include "estimation/results/handlerargs.h"
#include "estimation/results/laststore.h"
#include "estimation/results/stdoutput.h"
#include "instructions/equations/instruments.h"
#include "instructions/shared/regressors.h"
#include "numerics/linalg/dense.h"
#include "numerics/linalg/factor.h"
#include "numerics/regression/momentrows.h"
#include "numerics/optim/optim.h"
#include "numerics/regression/regwork.h"
#include "numerics/regression/robustcov.h"
#include "numerics/regression/rows.h"

namespace {


OptionList g_options;
// The entries before kDfc stand for what LinearFitOptions supplies, the others for the list
// appended in BuildLinregOptions. An option added in one place only would shift those after it.
enum {
  kEnt, kEqu, kLas, kPri, kVcv, kSmp, kSpr, kDfc, kDef, kFrm, kIns, kWma, kRob, kLag, kLwi, kLwf, kDam, kUnr, kCmo,
  kCre, kSca, kCoe, kCov, kRes, kReg, kTit, kWin, kOpt, kClu, kFor, kZum, kCen, kZud, kUpd, kJro, kIte, kTra, kCvc,
};
// Numbered from 1 to match the choices NON, ONC and CON of UPD.
enum UpdateMode { kUpdateNone = 1, kUpdateOnce = 2, kUpdateRepeated = 3 };

// The first match wins: a user's title beats everything, and instruments beat a spread, so a
// weighted instrumental variables run is not called weighted least squares.
const char* MethodText(bool create, bool instruments, int update, bool spread) {
  if (const char* title = ArgObject<const char>(kTit)) return title;
  if (create) return "User";
  if (instruments && update != kUpdateNone) return "GMM";
  if (instruments) return "Instrumental Variables";
  if (spread) return "Weighted Least Squares";
  return "Least Squares";
}

void LinregInstruction() {
  ResultsBlock block;
  block.kind = 0;
  const bool last = ArgSwitch(kLas), create = ArgSwitch(kCre), instruments = ArgSwitch(kIns);
  auto* equation = ArgObject<EquationRecord>(kEqu);
  SeriesRecord* dependent = ArgSeries(1);

  // 1. Regressors and the dependent variable.
  RegressionSpecification spec;
  spec.last = last;
  spec.equation = equation;
  spec.entries = OptionInt(kEnt);
  spec.dependent = dependent;
  ReadRegressionSpecification(&block, spec, 0);
  if (block.dependent == nullptr) RaiseError(403, "LINREG", "dependent variable");
  const int32_t nreg = block.nreg;

  // 2. What the options need.
  int32_t m = 0;
  const SeriesLagPair* instrument_pairs = CurrentInstruments(&m);
  // The list is fetched in any case, but an empty one is an error only when INS asks for it.
  if (instruments && m == 0) RaiseError(1408);
  const bool cross_products = ArgSwitch(kCmo);

  // 3. The range: its ends, trimmed where unset; the sample and every entry
  // with a missing value masked out; spread and cluster values.
  EntryRange& range = block.range;
  RegressionRangeSpecification where = RangeFromSlots(last);
  where.sample = ArgCode(kSmp);
  where.spread = ArgCode(kSpr);
  where.cluster = ArgCode(kClu);
  // The instruments join the range specification so that entries where they are missing leave the
  // sample as well.
  if (instruments) {
    where.instruments = instrument_pairs;
    where.instrumentCount = m;
  }
  EntryValues cluster;
  // With CMO the ends, sample and spread all come from the store, so that residuals and statistics
  // match the entries behind the matrix. The specification built above is then not used, and
  // cluster stays empty.
  if (cross_products)
    UseCrossProductRange(&block);
  else
    cluster = PrepareRegressionRange(&block, where);

  // 4. Statistic form.
  block.statisticForm = OptionGiven(kFor) ? (OptionInt(kFor) == 2 ? kFormAsymptotic : kFormSmallSample)
                                          : (ArgSwitch(kSca) ? kFormSmallSample : kFormAsymptotic);
  // Taken from the options alone; later steps may still turn the statistic form asymptotic without
  // changing it. It adds one parameter to nfree below.
  block.varianceConcentrated = block.statisticForm == kFormSmallSample;

  // Addressed by entry number, as in residuals[t], and spans the whole range, masked entries
  // included.
  EntryValues residuals = AllocEntryValues(range.first, range.last);
  RegressionWork work;
  int32_t weight_rank = 0;
  int update = kUpdateNone;
  bool robust = false;
  auto* weights = ArgObject<const ArrayDescriptor>(kWma);
  if (create) {
    // 5. A regression from given coefficients and covariance.
    const ResultsBlock& stored = LastRegression();
    const bool have_both = OptionGiven(kCoe) && OptionGiven(kCov);
    // The last regression fills in whichever of COE and COV is absent, so its number of regressors
    // must agree unless both are given.
    if (nreg != stored.nreg && !have_both) RaiseError(1403, "LINREG(CREATE)");
    if (auto* coe = ArgObject<const ArrayDescriptor>(kCoe))
      VecCopy(static_cast<const double*>(ArrayGetDataOfSize(coe, nreg, 1)), block.coefficients, nreg);
    else if (stored.coefficients != nullptr)
      VecCopy(stored.coefficients, block.coefficients, nreg);
    if (auto* cov = ArgObject<const ArrayDescriptor>(kCov)) {
      const auto* data = static_cast<const double*>(ArrayGetDataOfSize(cov, nreg, nreg));
      // Only the lower triangle is read. A symmetric array is packed, others are stored by
      // columns: with 3 regressors, element (2, 1) is at 4 in the first and at 5 in the second.
      for (int32_t i = 0; i < nreg; ++i)
        for (int32_t j = 0; j <= i; ++j)
          block.covariance[PackedIndex(i, j)] =
              cov->shape == kShapeSymmetric ? data[PackedIndex(i, j)] : data[i + static_cast<int64_t>(j) * nreg];
    } else if (stored.covariance != nullptr) {
      VecCopy(stored.covariance, block.covariance, static_cast<int32_t>(PackedSize(nreg)));
    }
    // Residuals given by the user are taken as they are; otherwise they follow from the
    // coefficients.
    if (auto* res = ArgObject<SeriesRecord>(kRes)) {
      for (int64_t t = range.first; t <= range.last; ++t) residuals[t] = SeriesValueAt(res, t);
    } else {
      ComputeResiduals(residuals, block.dependentData, &block.regressorAccessor, block.coefficients, nreg,
                       block.regressorRow, &range);
    }
    // Given coefficients count as full rank; REG lowers the parameter count later, through
    // rankAdjustment.
    block.rank = nreg;
    block.jDegrees = 0;
    block.jKind = kJNone;
  } else {
    // 6. The optimisation context (for the trace) and the covariance settings.
    NonlinOptContext context;
    // No optimiser runs here. The context carries the iteration number and the coefficient vectors
    // that the trace prints.
    NonlinOptInit(&context, nreg, false);
    context.status = kOptRunning;
    context.settings.trace = ArgSwitch(kTra) ? 1 : 0;
    if (OptionGiven(kCvc)) {
      const double c = OptionReal(kCvc, MissingValue);
      // A missing CVC value leaves the default in place.
      if (IsValidValue(c)) context.settings.convergence = c;
    }
    const double lag = OptionReal(kLag, 0.0), damping = OptionReal(kDam, 0.0);
    int32_t user_count = 0;
    const double* user_weights = SymmetricUserLagWeights(ArgObject<const ArrayDescriptor>(kLwf), &user_count);
    // Null pointers mark LAG and DAM as not given, so a typed 0 can be told apart.
    SetupLagWindow(&block.covarianceSettings, OptionGiven(kLag) ? &lag : nullptr, ArgChoice(kLwi), user_weights,
                   user_count, OptionGiven(kDam) ? &damping : nullptr, cluster ? &cluster : nullptr, &range);

    // 7. Cross products.
    if (instruments) {
      InitInstrumentCrossProducts(&work, nreg, true);
      work.settings = &block.covarianceSettings;
      // Sets the weight matrix for the first solve, from the user's WMA or the default, and keeps
      // its rank for the J test.
      weight_rank = SetInstrumentWeightMatrix(&work, weights, &range);
      if (weights != nullptr) block.statisticForm = kFormAsymptotic;
      // The products of instruments and regressors do not depend on the residuals, so they are
      // formed once, before the passes.
      CrossProductTwoAccessors(work.A, &work.accessor, m, work.row, &block.regressorAccessor, nreg, block.regressorRow,
                               &range);
      if (ArgSwitch(kCen)) work.centre = TempZeroedDoubles(m);
      if (auto* zum = ArgObject<const ArrayDescriptor>(kZum)) {
        work.offset = TempZeroedDoubles(m);
        VecCopy(static_cast<const double*>(ArrayGetDataOfSize(zum, m, 1)), work.offset, m);
      }
      ResolveCovarianceKind(&work, ArgSwitch(kZud), false);
      // An explicit UPD decides. Without it, a user's weight matrix is kept as it is even with
      // OPT, and OPT alone asks for repeated updates.
      update = OptionGiven(kUpd) ? OptionInt(kUpd) : (weights != nullptr ? kUpdateNone : (ArgSwitch(kOpt) ? kUpdateRepeated : kUpdateNone));
    } else {
      InitRegressorCrossProducts(&work, &block);
      work.settings = &block.covarianceSettings;
    }

    // 8. Robust covariance, statistic form, J test form and the passes.
    robust = RobustCovarianceAsked(kRob, kLag, kLwi, kClu, update != kUpdateNone);
    if (robust || update != kUpdateNone || weights != nullptr) block.statisticForm = kFormAsymptotic;
    // Zero means no choice was made; a robust run without JRO takes the first choice, 1.
    const int jro = OptionGiven(kJro) ? OptionInt(kJro) : (robust ? 1 : 0);
    // Updating needs a pass 0, which solves with the starting weights to get the first residuals.
    // ONC therefore runs passes 0 and 1, and CON with ITE = 5 runs 0 to 5, six solves. Without
    // updating there is only pass 1.
    const int32_t first_pass = instruments && update != kUpdateNone ? 0 : 1;
    const int32_t last_pass = update == kUpdateRepeated ? std::max(OptionInt(kIte), 1) : 1;

    // 9. Each pass.
    for (int32_t i = first_pass; i <= last_pass; ++i) {
      if (instruments) {
        // Reweights from the residuals of the pass before. The moment covariance is copied from S
        // to P because the inversion works in place, and the rank is taken again since the new
        // matrix may be singular.
        if (i > 0 && update != kUpdateNone) {
          WeightedCrossProductDispatch(work.S, &residuals, &work, kRobustCentre, &range);
          VecCopy(work.S, work.P, static_cast<int32_t>(PackedSize(m)));
          weight_rank = InvertPacked(work.P, m);
        }
        RegressionWorkAccumulate(block.dependentData, &range, &work);
        // With A = Z'X, g = Z'y and weights P, this forms A'PA and A'Pg; the inverse of the first
        // times the second gives the coefficients. The buffer work.work is scratch for the
        // congruence and then holds Pg, so these calls cannot be reordered.
        PackedCongruence(work.P, work.A, block.covariance, work.work, m, nreg);
        PackedSymTimesVector(work.P, work.g, work.work, m);
        DenseRowsDotVector(work.A, work.work, block.crossProductVector, m, nreg);
        block.rank = InvertPacked(block.covariance, nreg);
        PackedSymTimesVector(block.covariance, block.crossProductVector, block.coefficients, nreg);
      } else if (cross_products) {
        // The block's covariance first receives X'X and is then inverted in place, so the product
        // with X'y has to come after the inversion.
        CrossProductsForRegression(&block, block.covariance, block.crossProductVector);
        block.rank = InvertPacked(block.covariance, nreg);
        PackedSymTimesVector(block.covariance, block.crossProductVector, block.coefficients, nreg);
      } else {
        LeastSquaresExtras extras;
        SolveLeastSquaresFromRows(block.covariance, block.crossProductVector, block.coefficients, nullptr,
                                  &block.regressorAccessor, block.dependentData, nreg, block.regressorRow, &range,
                                  &extras);
        // Without regressors the rank is set to 0 directly rather than read from extras.
        block.rank = nreg > 0 ? extras.rank : 0;
      }
      // Needed in every branch, the stored cross products included, and the next GMM pass builds
      // its weights from them.
      ComputeResiduals(residuals, block.dependentData, &block.regressorAccessor, block.coefficients, nreg,
                       block.regressorRow, &range);
      context.iterations = i;
      VecCopy(block.coefficients, context.x, nreg);
      if (context.settings.trace) {
        OutputPrintf("\nLinear GMM Estimation, Iteration %ld\n", i);
        PrintNewCoefficients(&context);
      }
      // Saved only after the trace, which can then still compare with the coefficients of the pass
      // before.
      VecCopy(context.x, context.saved, nreg);
    }

    // 10. The sandwich covariance and the J test.
    CopyWeightMatrixToWork(&work, block.covariance);
    if (robust) {
      if (instruments)
        RegressionWorkStep(block.covariance, &residuals, &block.regressorAccessor, &range, &work);
      else
        RobustSandwichCallback(block.covariance, &residuals, &range, &work);
    }
    if (instruments) {
      // The degrees of freedom are the rank of the weights less that of the coefficients: 5
      // independent instruments and 3 coefficients leave 2.
      FinishInstrumentJTest(&block, &work, residuals, weight_rank - block.rank, jro, robust);
    } else {
      block.jKind = kJNone;
    }
  }

  // 11. The block's description.
  // Unravelled regressors are other coefficients: the marks are for the fitted ones.
  if (ArgSwitch(kUnr)) UnravelEncodedRegressors(&block, 0);
  else MarkDroppedCoefficients(&block, block.rank);
  // Follows the unravelling, which can replace the regressors the labels are made from.
  MakeRegressorLabels(block.regressors, block.nreg, block.labels);
  block.kind = kRegKindCoefficients | kRegKindCovariance | kRegKindLinearIndex | kRegKindRegressors |
               kRegKindSingleEquation | kRegKindLeastSquares;
  block.hasFitStatistics = !create && !instruments;
  block.hasCovariance = 1;
  block.robust = robust ? 1 : 0;
  block.dfCorrection = OptionInt(kDfc);
  // Zero at full rank, otherwise negative. 4 regressors of rank 3 give -1, so nfree is 3, or 4
  // with the variance. In a created regression, REG = 2 gives -2.
  block.rankAdjustment = block.rank - block.nreg - (create ? OptionInt(kReg) : 0);
  block.logLikelihood = MissingValue;
  // Free parameters: the coefficients the rank keeps, and the variance.
  block.nfree = block.nreg + block.rankAdjustment + (block.varianceConcentrated ? 1 : 0);

  // 12. Output and publishing.
  PrintMethodHeader(&block, ArgSwitch(kPri), "Linear Regression",
                    MethodText(create, instruments, update, static_cast<bool>(range.spread)));
  if (block.robust) PrintCovarianceKind(&block);
  PrintRegressionStatistics(&block, residuals, block.dependentData,
                            kStatDependent | kStatObservations | kStatSums | kStatFit | kStatDurbinWatson |
                                kStatJTest | kStatLogLikelihood);
  PrintTableAndPublish(&block, ArgSwitch(kVcv));

  // 13. The named outputs.
  if (instruments && !create) {
    SetReservedValue("%UZWZU", block.uzwzu);
    SetReservedMatrix("%WMATRIX", m, m, work.P);
  }
  StoreFitOutputs(&block, residuals, FitOutputsFromOptions(kDef, kFrm, equation, 4, 5));
}

}  // namespace

static void BuildLinregOptions() {
  const int32_t per_entry = TemplateWord(kParamPerEntry, kTypeReal);
  g_options = LinearFitOptions();
  g_options.insert(g_options.end(), {
      OptTyped("DFC", kTypeInteger),
      OptTyped("DEF", TemplateWord(kParamSetVariable, kTypeEquation)),
      OptTyped("FRM", TemplateWord(kParamSetVariable, tc::FrmlReal)),
      OptSwitch("INS"),
      OptTyped("WMA", tc::SymmetricReal),
      OptSwitch("ROB"),
      OptTyped("LAG", kTypeReal),
      OptChoice("LWI", {"NEW", "BAR", "DAM", "PAR", "QUA", "FLA", "PAN", "WHI", "DM1", "DM2"}, 0),
      OptTyped("LWF", tc::VectorReal),
      OptTyped("DAM", kTypeReal),
      OptSwitch("UNR"),
      OptSwitch("CMO"),
      OptSwitch("CRE"),
      OptSwitch("SCA", 1),
      OptTyped("COE", tc::VectorReal),
      OptTyped("COV", tc::SymmetricReal),
      OptTyped("RES", TemplateWord(kParamSeries, tc::SeriesReal)),
      OptTyped("REG", kTypeInteger),
      OptTyped("TIT", kTypeString),
      OptTyped("WIN", kTypeString),
      OptSwitch("OPT"),
      OptTyped("CLU", per_entry),
      OptChoice("FOR", {"F", "CHI"}, 0),
      OptTyped("ZUM", tc::VectorReal),
      OptSwitch("CEN"),
      OptSwitch("ZUD", 1),
      OptChoice("UPD", {"NON", "ONC", "CON"}, 0),
      OptChoice("JRO", {"STA", "DIS"}, 0),
      OptTyped("ITE", kTypeInteger),
      OptSwitch("TRA"),
      OptTyped("CVC", kTypeReal),
  });
}

// The list is handed over by address with its builder, so it may still be empty at this point.
void RegisterLinregInstruction() {
  RegisterInstruction(ins::LIN, kFitTemplate, &g_options, LinregInstruction, BuildLinregOptions);
}
