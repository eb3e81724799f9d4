// PRB and LGT: binary probit and logit by Newton-Raphson.
#include "estimation/limited/binary.h"

#include <cmath>

#include "core/base/errors.h"
#include "core/base/missing.h"
#include "core/base/output.h"
#include "core/program/instable.h"
#include "core/program/progcodes.h"
#include "core/workspace/ranges.h"
#include "core/workspace/reserved.h"
#include "core/workspace/series.h"
#include "estimation/limited/indexmodel.h"
#include "estimation/limited/models.h"
#include "estimation/linear/support.h"
#include "estimation/results/handlerargs.h"
#include "estimation/results/stdoutput.h"
#include "numerics/linalg/dense.h"

namespace {

// Shared by PRB and LGT, whose options are the same.
OptionList g_options;
// Positions in g_options, so the order must match: the first fifteen come from
// AddIndexModelOptions, and EQU and CLU are appended after them at 15 and 16.
enum { kEnt, kIte, kTra, kPri, kVcv, kSmp, kIni, kUnr, kCvc, kSub, kRob, kLag, kLwi, kLwf, kDam, kEqu, kClu };

void BinaryChoice(bool probit) {
  ResultsBlock block;
  const EntryValues cluster = PrepareIndexModel(&block, "Lgt/Prbit", kEnt, kEqu, kSmp, kClu);
  const EntryRange& range = block.range;
  const int32_t k = block.nreg;
  GrowIndexModelBlock(&block, k);

  // 1 for a valid value other than zero.
  IndexModelWork work;
  work.dependent = AllocEntryValues(range.first, range.last);
  int32_t nobs = 0, ones = 0;
  for (int32_t t = range.first; t <= range.last; ++t) {
    const double y = ViewValueAt(block.dependentData, t);
    work.dependent[t] = IsValidValue(y) && y != 0 ? 1.0 : 0.0;
    // Every entry gets a code, but only those in the sample are counted.
    if (!RangeUsesEntry(&range, t)) continue;
    ++nobs;
    ones += work.dependent[t] != 0;
  }
  // With one outcome only there is nothing to fit, and L0 below would take the logarithm of zero.
  if (ones == 0 || ones == nobs) RaiseError(1415, SeriesGetName(block.dependent), ones == 0 ? "Zero" : "NonZero");

  const bool robust = RobustCovarianceAsked(kRob, kLag, kLwi, kClu);
  SetupLagWindowFromOptions(&block.covarianceSettings, kLag, kLwi, kLwf, kDam, cluster, &range);
  work.distribution = probit ? kDistProbit : kDistLogit;
  work.observationLogLik = BinaryLogLik;
  work.observationDerivatives = BinaryDerivatives;
  work.separation = kSeparationBinary;
  IndexModelWorkInit(&work, k, k, &block.regressorAccessor, &range);
  double* x = block.coefficients;
  // Zeros are the default start; ApplyStartValues may then put the user's values over them.
  VecFill(x, k, 0.0);
  ApplyStartValues(x, k, kIni);
  const double L = EstimateIndexModel(&block, &work, x, robust, nullptr);
  const NonlinOptContext& c = work.context;

  // The fit at the estimates.
  EntryValues probability = AllocEntryValues(range.first, range.last);
  int32_t correct = 0;
  for (int32_t t = range.first; t <= range.last; ++t) {
    probability[t] = MissingValue;
    // An entry whose row of regressors cannot be fetched keeps the missing value.
    if (!RowAccessorFetch(&block.regressorAccessor, t, block.regressorRow)) continue;
    const double p = BinaryOutcomeProbability(VecDot(block.regressorRow, x, k), work.dependent[t], work.distribution);
    probability[t] = p;
    // p belongs to the outcome observed, not to outcome 1, so one test serves zeros and ones
    // alike; a tie at 0.5 counts as correct.
    correct += p >= 0.5;
  }
  const double share = static_cast<double>(ones) / nobs;
  // Log likelihood with one constant probability. For 30 ones in 100, L0 = 30 log 0.3 + 70 log 0.7
  // = -61.09; a fit with L = -50 then gives 1 - 1.2217^-1.2217 = 0.217, and L = L0 gives 0.
  const double L0 = ones * std::log(share) + (nobs - ones) * std::log(1 - share);
  const double pseudo = 1 - std::pow(L0 / L, 2 * L0 / nobs);

  PrintIndexModelHeader(&block, c, ArgSwitch(kPri), probit ? "Probit" : "Logit");
  PrintRegressionStatistics(&block, EntryValues{}, block.dependentData, kStatDependent | kStatObservations);
  if (!block.noOutput) {
    OutputPrintf("Cases Correct%22t%13ld\n", correct);
    OutputPrintf("Log Likelihood%22t%13.6lg\n", L);
    OutputPrintf("Average Likelihood%22t    %9.7lf\n", std::exp(L / nobs));
    OutputPrintf("Pseudo-R**2%22t    %9.7lf\n", pseudo);
  }
  PublishIndexModel(&block, c, ArgSwitch(kVcv));
  SetReservedValue("%NCORRECT", correct);
  SetReservedValue("%RSQUARED", pseudo);
  StoreIndexModelOutputs(&block, L, probability, k);
}

void ProbitInstruction() { BinaryChoice(true); }
void LogitInstruction() { BinaryChoice(false); }

}  // namespace

static void BuildBinaryChoiceOptions() {
  const int32_t per_entry = TemplateWord(kParamPerEntry, kTypeReal);
  // Emptied first because both registrations name this builder, and a second run would otherwise
  // append the options twice.
  g_options.clear();
  AddIndexModelOptions(&g_options);
  g_options.insert(g_options.end(), {
      OptTyped("EQU", TemplateWord(kParamValue, kTypeEquation)),
      OptTyped("CLU", per_entry),
  });
}

void RegisterBinaryChoiceInstructions() {
  RegisterInstruction(ins::PRB, kFitTemplate, &g_options, ProbitInstruction, BuildBinaryChoiceOptions);
  RegisterInstruction(ins::LGT, kFitTemplate, &g_options, LogitInstruction, BuildBinaryChoiceOptions);
}
