// DDV: binary, ordered, count, multinomial and conditional logit models.
#include "estimation/limited/ddv.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/base/errors.h"
#include "core/base/missing.h"
#include "core/base/output.h"
#include "core/program/instable.h"
#include "core/program/progcodes.h"
#include "core/workspace/arrays.h"
#include "core/workspace/ranges.h"
#include "core/workspace/reserved.h"
#include "core/workspace/series.h"
#include "estimation/limited/indexmodel.h"
#include "estimation/limited/models.h"
#include "estimation/linear/support.h"
#include "estimation/results/handlerargs.h"
#include "estimation/results/stdoutput.h"
#include "numerics/linalg/dense.h"
#include "numerics/regression/momentrows.h"

namespace {

OptionList g_options;
// Positions in g_options. The part from kDis on must keep the order in which BuildDdvOptions
// appends its options, after those of AddIndexModelOptions.
enum {
  kEnt, kIte, kTra, kPri, kVcv, kSmp, kIni, kUnr, kCvc, kSub, kRob, kLag, kLwi, kLwf, kDam, kDis, kTyp, kGre, kCut,
  kInd, kMod, kTit, kCoe, kEqu, kClu,
};
// Numbered from 1 in the order of the TYP choices; a new model needs its place in both.
enum ModelType { kBinary = 1, kOrdered = 2, kMultinomial = 3, kConditional = 4, kCount = 5 };

// Distribution codes start at 1, hence the subtraction. The other three models have a single form
// and ignore the distribution.
const char* ModelTitle(int type, int distribution) {
  static const char* const binary[] = {"Binary Probit", "Binary Logit", "Binary-Extreme Value"};
  static const char* const ordered[] = {"Ordered Probit", "Ordered Logit", "Ordered Extreme Value"};
  switch (type) {
    case kOrdered: return ordered[distribution - 1];
    case kMultinomial: return "Multinomial Logit";
    case kConditional: return "Conditional Logit";
    case kCount: return "Poisson Regression";
    default: return binary[distribution - 1];
  }
}

// Takes entries with a missing value out of the range. The mask is made only when the first such
// entry is met, and entries already left out are not touched.
void MaskMissing(EntryRange* range, const EntryValues& values) {
  for (int32_t t = range->first; t <= range->last; ++t) {
    if (!RangeUsesEntry(range, t) || IsValidValue(ViewValueAt(values, t))) continue;
    if (!range->mask) RangeAllocMask(range);
    *range->mask.At(t) = 0;
  }
}

EntryValues SeriesOverRange(SeriesRecord* series, const EntryRange& range) {
  EntryValues v = AllocEntryValues(range.first, range.last);
  for (int32_t t = range.first; t <= range.last; ++t) v[t] = SeriesValueAt(series, t);
  return v;
}

// Fits any of the five models in one sequence: sample, coding of the dependent variable, parameter
// layout, choice of likelihood functions, estimation, then output. The differences between models
// are branches on type, so a change to one step should be checked for each type.
void DdvInstruction() {
  const int type = OptionInt(kTyp), distribution = OptionInt(kDis);
  auto* situations = ArgObject<SeriesRecord>(kInd);
  auto* modes = ArgObject<SeriesRecord>(kMod);
  ResultsBlock block;
  const EntryValues cluster = PrepareIndexModel(&block, "DDV", kEnt, kEqu, kSmp, kClu);
  if (type == kConditional && situations == nullptr) RaiseError(403, "DDV(TYPE=CONDITIONAL)", "choice-situation series (INDIV)");
  EntryRange& range = block.range;
  IndexModelWork work;
  EntryValues mode_values;
  // Rows without a situation or mode must leave the range before the coding and the value table
  // are built from it. The check for remaining entries comes after both masks, since either may
  // empty the range.
  if (type == kConditional) {
    work.situations = SeriesOverRange(situations, range);
    MaskMissing(&range, work.situations);
    if (modes != nullptr) {
      mode_values = SeriesOverRange(modes, range);
      MaskMissing(&range, mode_values);
    }
    RangeRequireEntries(&range);
  }
  if (block.nreg == 0) RaiseError(403, "DDV", "regressor");

  // The coding and the table of values over the usable entries.
  const bool binary_coding = type == kBinary || (type == kConditional && modes == nullptr);
  work.dependent = AllocEntryValues(range.first, range.last);
  EntryValues tabled = AllocEntryValues(range.first, range.last);
  for (int32_t t = range.first; t <= range.last; ++t) {
    const double y = ViewValueAt(block.dependentData, t);
    work.dependent[t] = binary_coding ? (y != 0 ? 1.0 : 0.0) : y;
    tabled[t] = work.dependent[t];
    // With modes the table counts how often each mode was chosen. Of a situation with modes 1, 2
    // and 3 where 2 was chosen, only the row with 2 keeps its mode.
    if (type == kConditional && modes != nullptr) tabled[t] = y != 0 ? mode_values[t] : MissingValue;
  }
  const ValueTable table = BuildValueTable(tabled, range);
  // A single value leaves nothing to explain. The count is tested before values[0] is read, as the
  // table may be empty.
  if (table.count <= 1) {
    const bool zero = table.count == 0 || table.values[0] == 0;
    RaiseError(1415, SeriesGetName(block.dependent), zero ? "Zero" : "NonZero");
  }
  // The cut points of an ordered model carry its level: a constant on the
  // card would be a parameter the data cannot tell from them.
  if (type == kOrdered) {
    // Closes up the list in place; kept never passes i, so no regressor is overwritten before it
    // is read.
    int32_t kept = 0;
    for (int32_t i = 0; i < block.nreg; ++i) {
      if (block.regressors[i].series == 0) {
        ReportWarning(1713, SeriesGetName(SeriesByNumber(0)));
        continue;
      }
      block.regressors[kept++] = block.regressors[i];
    }
    block.nreg = kept;
  }
  const int32_t k = block.nreg;
  // Zero categories means no base likelihood: for a conditional model without modes the output
  // below skips the pseudo R**2 and the test.
  const int32_t J = type == kConditional && modes == nullptr ? 0 : table.count;
  // These three types work on the place of a value in the table, not on the value itself. Counts
  // stay as they are, since the Poisson needs the number.
  if (type == kBinary || type == kOrdered || type == kMultinomial)
    for (int32_t t = range.first; t <= range.last; ++t)
      if (RangeUsesEntry(&range, t)) work.dependent[t] = ValueTableIndex(table, work.dependent[t]);

  // Parameters and labels.
  int32_t n = k;
  if (type == kOrdered) n = k + J - 1;
  if (type == kMultinomial) n = (J - 1) * k;
  GrowIndexModelBlock(&block, n);
  if (type == kOrdered)
    for (int32_t j = 1; j < J; ++j) FormatToBuffer(BlockLabel(&block, k + j - 1), kRegressorLabelSize, "Cut(%d)", j);
  // Each later block repeats the labels of the first k: with k = 3, parameter 7 takes the label of
  // 7 % 3 = 1.
  if (type == kMultinomial)
    for (int32_t i = k; i < n; ++i) std::memcpy(BlockLabel(&block, i), BlockLabel(&block, i % k), kRegressorLabelSize);

  const bool robust = RobustCovarianceAsked(kRob, kLag, kLwi, kClu);
  SetupLagWindowFromOptions(&block.covarianceSettings, kLag, kLwi, kLwf, kDam, cluster, &range);
  work.distribution = distribution;
  work.categoryCount = J;
  // Binary, ordered and count models supply functions for one observation; the multinomial and
  // conditional ones supply an evaluator instead.
  switch (type) {
    case kOrdered:
      // J categories have J + 1 boundaries, of which only the J - 1 inner ones are parameters.
      work.cutPoints = TempZeroedDoubles(J + 1);
      work.entryHook = OrderedEntryHook;
      work.observationLogLik = OrderedLogLik;
      work.observationDerivatives = OrderedDerivatives;
      work.separation = kSeparationOrdered;
      break;
    case kMultinomial:
      work.evaluator = MultinomialEvaluate;
      work.separation = kSeparationMultinomial;
      break;
    case kConditional: work.evaluator = ConditionalEvaluate; break;
    case kCount:
      work.observationLogLik = PoissonLogLik;
      work.observationDerivatives = PoissonDerivatives;
      work.fittedValue = PoissonFitted;
      break;
    default:
      work.observationLogLik = BinaryLogLik;
      work.observationDerivatives = BinaryDerivatives;
      work.fittedValue = BinaryFitted;
      work.separation = kSeparationBinary;
      break;
  }
  IndexModelWorkInit(&work, k, n, &block.regressorAccessor, &range);
  // Filled with missing values first, with the mask dropped so that entries outside the sample are
  // covered too. The later store goes back to the sample's own range, and for a conditional model
  // this filling is all the series gets.
  if (auto* gre = ArgObject<SeriesRecord>(kGre)) {
    EntryValues zeros = AllocEntryValues(range.first, range.last);
    for (int32_t t = range.first; t <= range.last; ++t) zeros[t] = MissingValue;
    EntryRange where = range;
    where.mask = EntryMask{};
    SeriesStoreRange(gre, &where, zeros);
  }
  double* x = block.coefficients;
  VecFill(x, n, 0.0);
  // The cuts start at 0, 1, 2 and so on, because equal cuts would give the categories between them
  // probability zero and no finite log likelihood.
  if (type == kOrdered)
    for (int32_t j = 1; j < J; ++j) x[k + j - 1] = j - 1;
  // INITIAL runs on into the cut points and the category blocks.
  ApplyStartValues(x, n, kIni, "DDV");
  for (int32_t t = range.first; t <= range.last; ++t) work.generalisedResiduals[t] = MissingValue;
  int32_t rank = 0;
  const double L = EstimateIndexModel(&block, &work, x, robust, &rank);
  const NonlinOptContext& c = work.context;

  // Residuals of the binary and count models at the estimates.
  if (SeriesRecord* out = ArgSeries(4)) {
    // Only these types set work.fittedValue above; the others get a warning and no series.
    if (type == kBinary || type == kCount) {
      EntryValues fitted = AllocEntryValues(range.first, range.last);
      IndexModelFittedValues(fitted, x, &work);
      EntryRange where = range;
      SeriesStoreRange(out, &where, fitted);
    } else {
      ReportWarning(1424, ModelTitle(type, distribution));
    }
  }
  if (auto* gre = ArgObject<SeriesRecord>(kGre); gre != nullptr && type != kConditional) {
    EntryRange where = range;
    SeriesStoreRange(gre, &where, work.generalisedResiduals);
  }

  // Header and the counts.
  const char* title = ArgObject<const char>(kTit);
  PrintIndexModelHeader(&block, c, ArgSwitch(kPri), title != nullptr ? title : ModelTitle(type, distribution));
  int32_t nobs = RangeCountEntries(&range);
  if (type == kConditional) {
    PrintRegressionStatistics(&block, EntryValues{}, block.dependentData, kStatDependent);
    // A conditional observation is a whole choice situation, not an entry: 800 rows in situations
    // of 4 count as 200. The block is corrected here, before the results are published, and nobs
    // also serves the average likelihood below.
    nobs = work.groupsUsed;
    block.nobs = nobs;
    block.ndf = nobs - block.dfCorrection - k - block.rankAdjustment;
    block.nmiss = work.groupsSeen - work.groupsUsed;
    if (!block.noOutput) {
      PrintRangeDates(&range);
      OutputPrintf("Usable Observations  %5ld", nobs);
      OutputPrintf("     Degrees of Freedom %5ld\n", block.ndf);
      if (work.groupsSeen != work.groupsUsed)
        OutputPrintf(" Total Observations  %5ld     Skipped/Missing    %5ld\n", work.groupsSeen,
                     work.groupsSeen - work.groupsUsed);
    }
  } else {
    PrintRegressionStatistics(&block, EntryValues{}, block.dependentData, kStatDependent | kStatObservations);
  }

  // Fit lines.
  const bool print = !block.noOutput;
  double statistic = 0, significance = 0, rsquared = 0;
  int32_t degrees = 0;
  bool has_test = false;
  if (type == kCount) {
    double sy = 0, syy = 0, sdd = 0, svar = 0;
    for (int32_t t = range.first; t <= range.last; ++t) {
      if (!RowAccessorFetch(&block.regressorAccessor, t, block.regressorRow)) continue;
      const double y = work.dependent[t], lambda = std::exp(VecDot(block.regressorRow, x, k)), d = y - lambda;
      sy += y;
      syy += y * y;
      sdd += d * d;
      svar += d * d / lambda;
      // log y! is part of log L; the base log likelihood takes it too.
    }
    double log_factorials = 0;
    for (int32_t t = range.first; t <= range.last; ++t)
      if (RangeUsesEntry(&range, t)) log_factorials += std::lgamma(work.dependent[t] + 1);
    rsquared = 1 - sdd / (syy - sy * sy / nobs);
    const double standardised = svar / (nobs - k + 1);
    // The Poisson fit with the mean alone. Counts 1, 2 and 3 have sy = 6 and mean 2, so L0 = 6 log
    // 2 - 6 - log 12 = -4.326.
    const double L0 = sy * std::log(sy / nobs) - sy - log_factorials;
    statistic = 2 * (L - L0);
    // One less for the constant; when nothing is left over, no test is printed or stored.
    degrees = rank - 1;
    if (print) {
      OutputPrintf("R**2%22t    %9.7lf\n", rsquared);
      OutputPrintf("Standardized Variance%22t    %9.7lf\n", standardised);
      OutputPrintf("Log Likelihood%22t%13.6lg\n", L);
    }
    if (degrees > 0) {
      has_test = true;
      significance = LikelihoodRatioSignificance(statistic, degrees);
      if (print) {
        OutputPrintf("Log Likelihood(Base)%22t%13.6lg\n", L0);
        OutputPrintf("LR Test (%ld)%22t%13.4lf\n", degrees, statistic);
        OutputPrintf("Significance Level of LR%22t  %9.7lf\n", significance);
      }
    }
    SetReservedValue("%SEESQ", standardised);
  } else {
    if (print) {
      OutputPrintf("Log Likelihood%22t%13.6lg\n", L);
      OutputPrintf("Average Likelihood%22t    %9.7lf\n", std::exp(L / nobs));
    }
    if (J > 0) {
      // Over the table's counts: the entries counted are the usable ones.
      double L0 = 0;
      int32_t counted = 0;
      for (int32_t j = 0; j < J; ++j) counted += table.counts[j];
      // The base model knows only the category shares: counts 20, 30 and 50 give 20 log 0.2 + 30
      // log 0.3 + 50 log 0.5 = -102.97.
      for (int32_t j = 0; j < J; ++j) L0 += table.counts[j] * std::log(static_cast<double>(table.counts[j]) / counted);
      // A perfect fit has L = 0, which cannot be divided by, so the measure is set to its limit of
      // 1.
      rsquared = L == 0 ? 1.0 : 1 - std::pow(L0 / L, 2 * L0 / counted);
      statistic = 2 * (L - L0);
      // The J - 1 parameters of the base model are taken off: an ordered model with k = 3 and J =
      // 4 has full rank 6 and tests 3. The conditional model keeps its whole rank.
      degrees = type == kConditional ? rank : rank - (J - 1);
      // A separated fit's curvature has lost rank without the model losing
      // parameters: the count of its coefficients less the constant's.
      // An ordered model has none: its cut points carry the level.
      if (work.separatedBy >= 0) degrees = type == kMultinomial ? (J - 1) * (k - 1) : type == kOrdered ? k : k - 1;
      has_test = true;
      significance = degrees > 0 ? LikelihoodRatioSignificance(statistic, degrees) : MissingValue;
      if (print) {
        OutputPrintf("Pseudo-R**2%22t    %9.7lf\n", rsquared);
        OutputPrintf("Log Likelihood(Base)%22t%13.6lg\n", L0);
        if (degrees > 0) {
          OutputPrintf("LR Test of Coefficients(%ld)%22t%12.4lf\n", degrees, statistic);
          OutputPrintf("Significance Level of LR%22t  %9.7lf\n", significance);
        }
      }
    }
  }
  SetReservedValue("%RSQUARED", rsquared);
  if (has_test) {
    SetTestStatistic(statistic, significance);
    SetReservedValue("%NDFTEST", degrees);
  }

  // The coefficient table(s), one per category block for the multinomial logit.
  if (type == kMultinomial) {
    std::vector<int32_t> positions(static_cast<size_t>(k));
    for (int32_t j = 0; j + 1 < J; ++j) {
      // Each block names its outcome, against the base outcome's.
      if (!block.noOutput)
        OutputPrintf("\nOutcome %s = %lg (base %s = %lg)", SeriesGetName(block.dependent), table.values[j + 1],
                     SeriesGetName(block.dependent), table.values[0]);
      CoefficientTableRequest request;
      FillCoefficientTableRequest(&block, &request);
      // Block j starts at j * k: with k = 3 the second block is parameters 3, 4 and 5.
      for (int32_t i = 0; i < k; ++i) positions[static_cast<size_t>(i)] = j * k + i;
      // The request only points into positions, which must therefore live until the table is
      // printed.
      request.indexList = positions.data();
      request.count = k;
      request.standardErrorsOut = nullptr;
      PrintCoefficientTable(request);
    }
    PublishResultsBlock(&block, ArgSwitch(kVcv), kPublishArrays | kPublishCounts | kPublishStdErrors | kPublishSave);
    SetConvergenceVariables(&c, nullptr, 0);
    if (auto* coe = ArgObject<ArrayDescriptor>(kCoe)) SetArrayValues(coe, x, k, J - 1);
  } else {
    PublishIndexModel(&block, c, ArgSwitch(kVcv));
  }
  StoreIndexModelOutputs(&block, L, EntryValues{}, 0);
  // The cut points follow the k slopes, so they start at x + k; other types leave the array alone.
  if (auto* cut = ArgObject<ArrayDescriptor>(kCut); cut != nullptr && type == kOrdered)
    SetArrayValues(cut, x + k, J - 1, 1);
}

}  // namespace

static void BuildDdvOptions() {
  const int32_t per_entry = TemplateWord(kParamPerEntry, kTypeReal);
  const int32_t series = TemplateWord(kParamSeries, tc::SeriesReal);
  g_options.clear();
  AddIndexModelOptions(&g_options);
  g_options.insert(g_options.end(), {
      OptChoice("DIS", {"PRO", "LOG", "EXT"}, kDistProbit),
      OptChoice("TYP", {"BIN", "ORD", "MUL", "CON", "COU"}, kBinary),
      OptTyped("GRE", series),
      OptTyped("CUT", TemplateWord(kParamSetVariable, tc::VectorReal)),
      OptTyped("IND", series),
      OptTyped("MOD", series),
      OptTyped("TIT", kTypeString),
      OptTyped("COE", TemplateWord(kParamSetVariable, tc::RectangularReal)),
      OptTyped("EQU", TemplateWord(kParamValue, kTypeEquation)),
      OptTyped("CLU", per_entry),
  });
}

void RegisterDdvInstruction() {
  RegisterInstruction(ins::DDV, kFitTemplate, &g_options, DdvInstruction, BuildDdvOptions);
}
