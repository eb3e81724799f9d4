/*
 * Fits a linear model whose normal errors are seen through limits, from the parsing of options to
 * the printed and stored results. The instruction evaluates the limit series, hands the estimator
 * an entry hook, a log likelihood and a derivative function, and turns the estimates back into
 * coefficients and sigma. All three callbacks share one work record: the hook must set its scale
 * and limits for an entry before the other two read them. The case of each observation is chosen
 * in one place, so that likelihood, derivatives and censored counts agree on it.
 */
#include "estimation/limited/ldv.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/base/errors.h"
#include "core/base/missing.h"
#include "core/base/output.h"
#include "core/program/instable.h"
#include "core/program/progcodes.h"
#include "core/workspace/ranges.h"
#include "core/workspace/reserved.h"
#include "core/workspace/series.h"
#include "estimation/linear/support.h"
#include "estimation/results/handlerargs.h"
#include "estimation/results/stdoutput.h"
#include "numerics/linalg/dense.h"
#include "numerics/regression/rows.h"
#include "numerics/special/special.h"

namespace {

OptionList g_options;
// Positions in the option list, so the order here must match the order in which BuildLdvOptions
// appends: kUpp to kClu follow its own list from UPP to CLU.
enum {
  kEnt, kIte, kTra, kPri, kVcv, kSmp, kIni, kUnr, kCvc, kSub, kRob, kLag, kLwi, kLwf, kDam, kUpp, kLow, kTru, kCen,
  kInt, kSig, kGre, kTit, kEqu, kClu,
};

constexpr double kLogRootTwoPiInverse = -0.91893853320467274178;  // log(1/sqrt(2 pi))

bool UsesUpper(int32_t choice) { return choice == kLimitUpper || choice == kLimitBoth; }
bool UsesLower(int32_t choice) { return choice == kLimitLower || choice == kLimitBoth; }

// log D for D = Phi(aU) - Phi(aL) (an absent limit is the end of the line),
// and phi(aU) / D, phi(aL) / D: from the differences of log Phi on the side
// where they keep their digits, so that D is never a rounded 0.
struct NormalBand {
  double logD = 0, rU = 0, rL = 0;
};
NormalBand Band(bool hasU, double aU, bool hasL, double aL) {
  NormalBand b;
  if (hasU && hasL) {
    // Written as a negation so that a NaN end also lands here. An empty band has log probability
    // minus infinity, and the ratios stay 0 rather than dividing by nothing.
    if (!(aU > aL)) {
      b.logD = -HUGE_VAL;
      return b;
    }
    // With both ends positive, the upper tails are differenced instead. For aL = 10 and aU = 11
    // both values of Phi round to 1, while the logs of Phi(-10) and Phi(-11) remain distinct.
    if (aL > 0)
      b.logD = LogNormalCdf(-aL) + std::log1p(-std::exp(LogNormalCdf(-aU) - LogNormalCdf(-aL)));
    else
      b.logD = LogNormalCdf(aU) + std::log1p(-std::exp(LogNormalCdf(aL) - LogNormalCdf(aU)));
    // The density over D is formed in logs, so a tiny density over a tiny D gives a finite ratio
    // even where both would underflow.
    b.rU = std::exp(kLogRootTwoPiInverse - 0.5 * aU * aU - b.logD);
    b.rL = std::exp(kLogRootTwoPiInverse - 0.5 * aL * aL - b.logD);
  } else if (hasU) {
    b.logD = LogNormalCdf(aU);
    NormalInverseMills(aU, &b.rU, nullptr);
  } else if (hasL) {
    // With only a lower limit D is 1 - Phi(aL) = Phi(-aL), and since phi is even the Mills ratio
    // at -aL is phi(aL) / D.
    b.logD = LogNormalCdf(-aL);
    NormalInverseMills(-aL, &b.rL, nullptr);
  }
  return b;
}

enum class Case { kUpperCensored, kLowerCensored, kUncensored, kTruncated, kInterval, kIntervalExact };

// A value at or beyond its censoring limit is censored there: data coded
// below a floor (or above a ceiling) count as at it, as with any tobit.
// An interval whose ends meet is a value known exactly.
Case ObservationCase(double y, const IndexModelWork* w) {
  // The order of the tests is the precedence: interval, then truncation, then censoring. A missing
  // limit censors nothing. With a lower limit of 0, y = -3 and y = 0 are both lower censored, y =
  // 2 is not.
  if (w->distribution == 1)
    return IsValidValue(w->upper) && IsValidValue(w->lower) && w->upper == w->lower ? Case::kIntervalExact
                                                                                    : Case::kInterval;
  if (w->truncation != kLimitNeither) return Case::kTruncated;
  if (UsesUpper(w->censoring) && IsValidValue(w->upper) && y >= w->upper) return Case::kUpperCensored;
  if (UsesLower(w->censoring) && IsValidValue(w->lower) && y <= w->lower) return Case::kLowerCensored;
  return Case::kUncensored;
}

// The limits a truncated or interval observation uses.
void BandLimits(const IndexModelWork* w, bool interval, bool* hasU, bool* hasL) {
  *hasU = IsValidValue(w->upper) && (interval || UsesUpper(w->truncation));
  *hasL = IsValidValue(w->lower) && (interval || UsesLower(w->truncation));
}

}  // namespace

// Log likelihood of one entry, with index = x'gamma and every limit scaled by theta. For an upper
// limit of 10, theta = 0.5 and index = 4, a censored entry gives log Phi(4 - 5) = log Phi(-1).
double LdvLogLik(double index, double y, IndexModelWork* w) {
  const double theta = w->scale;
  const Case kind = ObservationCase(y, w);
  // An interval takes its data from the limits alone, so the common limit stands in for y. The
  // derivatives make the same substitution and must keep doing so.
  if (kind == Case::kIntervalExact) y = w->upper;
  switch (kind) {
    case Case::kUpperCensored: return LogNormalCdf(index - w->upper * theta);
    case Case::kLowerCensored: return LogNormalCdf(w->lower * theta - index);
    case Case::kUncensored:
    case Case::kIntervalExact: {
      const double e = y * theta - index;
      // The log(theta) term is the Jacobian of going from y to the standardised error; it needs
      // theta above 0.
      return std::log(theta) + kLogRootTwoPiInverse - 0.5 * e * e;
    }
    case Case::kTruncated: {
      bool hasU = false, hasL = false;
      BandLimits(w, false, &hasU, &hasL);
      const double e = y * theta - index;
      const NormalBand b = Band(hasU, hasU ? w->upper * theta - index : 0, hasL, hasL ? w->lower * theta - index : 0);
      return std::log(theta) + kLogRootTwoPiInverse - 0.5 * e * e - b.logD;
    }
    case Case::kInterval: {
      bool hasU = false, hasL = false;
      BandLimits(w, true, &hasU, &hasL);
      // With neither end known the interval is the whole line, whose probability is 1, so the
      // entry adds log 1 = 0.
      if (!hasU && !hasL) return 0.0;
      return Band(hasU, hasU ? w->upper * theta - index : 0, hasL, hasL ? w->lower * theta - index : 0).logD;
    }
  }
  return MissingValue;
}

// Fills d with the derivative in the index, minus the second derivative in the index, the
// derivative in theta, minus the cross derivative, and minus the second derivative in theta. For
// an uncensored y = 10 with theta = 0.5 and index = 4, e is 1 and d is 1, 1, -8, -10, 104. Any
// change to LdvLogLik has to be matched here.
void LdvDerivativeValues(double index, double y, const IndexModelWork* w, double* d) {
  const double theta = w->scale;
  const Case kind = ObservationCase(y, w);
  if (kind == Case::kIntervalExact) y = w->upper;
  if (kind == Case::kUpperCensored || kind == Case::kLowerCensored) {
    const bool upper = kind == Case::kUpperCensored;
    const double limit = upper ? w->upper : w->lower;
    double lambda = 0, slope = 0;
    // Both censored cases are log Phi(z), with z = index - limit theta above and its negative
    // below. Lambda is the first derivative in z and slope the second; the chain rule supplies the
    // signs and the factors of limit.
    NormalInverseMills(upper ? index - limit * theta : limit * theta - index, &lambda, &slope);
    d[0] = upper ? lambda : -lambda;
    d[1] = -slope;
    d[2] = upper ? -limit * lambda : limit * lambda;
    d[3] = limit * slope;
    d[4] = -limit * limit * slope;
    return;
  }
  const double e = y * theta - index;
  if (kind == Case::kUncensored || kind == Case::kIntervalExact) {
    d[0] = e;
    d[1] = 1;
    d[2] = 1 / theta - y * e;
    d[3] = -y;
    d[4] = 1 / (theta * theta) + y * y;
    return;
  }
  const bool interval = kind == Case::kInterval;
  bool hasU = false, hasL = false;
  BandLimits(w, interval, &hasU, &hasL);
  // An absent limit is set to 0 only to keep the arithmetic finite; its ratio from Band is 0, so
  // its terms drop out of f, g and the q values.
  const double U = hasU ? w->upper : 0, L = hasL ? w->lower : 0;
  const double aU = U * theta - index, aL = L * theta - index;
  const NormalBand b = Band(hasU, aU, hasL, aL);
  // Minus the derivative of log D in the index is f, and its derivative in theta is g. Their
  // products below come from differentiating 1 / D.
  const double f = b.rU - b.rL, g = b.rU * U - b.rL * L;
  // a phi(a) / D at each limit.
  const double qU = b.rU * aU, qL = b.rL * aL;
  if (!interval) {
    d[0] = e + f;
    d[1] = 1 - (qU - qL) - f * f;
    d[2] = 1 / theta - y * e - g;
    d[3] = -y + f * g + (qU * U - qL * L);
    d[4] = 1 / (theta * theta) + y * y - (U * U * qU - L * L * qL) - g * g;
    return;
  }
  // log D itself: the band terms of the truncated model with their signs turned.
  d[0] = -f;
  d[1] = f * f + (qU - qL);
  d[2] = g;
  d[3] = -(qU * U - qL * L) - f * g;
  d[4] = g * g + (U * U * qU - L * L * qL);
}

namespace {

// Loads one entry's limits and the current theta, which sits just after the k coefficients in x. A
// fixed scale is left alone because x then has no such element. A limit series that was not given
// reads as missing.
void LdvEntryHook(IndexModelWork* w, int32_t t, const double* x) {
  if (!w->scaleFixed) w->scale = x[w->k];
  w->upper = w->upperLimits ? w->upperLimits[t] : MissingValue;
  w->lower = w->lowerLimits ? w->lowerLimits[t] : MissingValue;
}

double LdvDerivatives(double index, double y, IndexModelWork* w) {
  double d[5];
  LdvDerivativeValues(index, y, w, d);
  AccumulateIndexScaleDerivatives(w, d);
  return d[0];
}

// A truncated sample holds only values strictly inside its limits: entries
// at or beyond a limit are left out, with a warning that counts them, so that
// the fit is the one on the entries the model can have produced.
void LeaveOutTruncatedEntries(ResultsBlock* block, IndexModelWork* w) {
  EntryRange& range = block->range;
  int64_t outside = 0;
  for (int32_t t = range.first; t <= range.last; ++t) {
    if (!RangeUsesEntry(&range, t)) continue;
    const double y = w->dependent[t];
    const double U = w->upperLimits ? w->upperLimits[t] : MissingValue;
    const double L = w->lowerLimits ? w->lowerLimits[t] : MissingValue;
    // Equality counts as outside, and a missing limit excludes nothing: with a lower limit of 0,
    // an entry with y = 0 is dropped.
    const bool above = UsesUpper(w->truncation) && IsValidValue(U) && y >= U;
    const bool below = UsesLower(w->truncation) && IsValidValue(L) && y <= L;
    if (!above && !below) continue;
    // A range without a mask uses its entries unconditionally, so one is created when the first
    // entry has to be dropped.
    if (!range.mask) RangeAllocMask(&range);
    if (uint8_t* m = range.mask.At(t)) *m = 0;
    ++outside;
  }
  if (outside == 0) return;
  ReportWarning(1708, outside);
  // The regressor rows skip by the mask, which may be new.
  RowAccessorInitSeries(&block->regressorAccessor, block->nreg, block->regressorData, &range);
  // Checked last, since the exclusions above may have emptied the range.
  RangeRequireEntries(&range);
}

// The usable entries censored below and above (as the likelihood takes them).
void CountCensored(IndexModelWork* w, const EntryRange& range, int64_t* below, int64_t* above) {
  *below = *above = 0;
  for (int32_t t = range.first; t <= range.last; ++t) {
    if (!RangeUsesEntry(&range, t)) continue;
    // Loads the limits into the work as the entry hook does, overwriting what estimation left
    // there. The scale is not touched, and the case does not depend on it.
    w->upper = w->upperLimits ? w->upperLimits[t] : MissingValue;
    w->lower = w->lowerLimits ? w->lowerLimits[t] : MissingValue;
    const Case kind = ObservationCase(w->dependent[t], w);
    if (kind == Case::kLowerCensored) ++*below;
    if (kind == Case::kUpperCensored) ++*above;
  }
}

void PrintCensoredCounts(IndexModelWork* w, const EntryRange& range) {
  int64_t below = 0, above = 0;
  CountCensored(w, range, &below, &above);
  if (UsesLower(w->censoring)) OutputPrintf("%-21s%5ld", "Censored Below", static_cast<long>(below));
  if (w->censoring == kLimitBoth)
    OutputPrintf("      %-19s%5ld", "Censored Above", static_cast<long>(above));
  else if (UsesUpper(w->censoring))
    OutputPrintf("%-21s%5ld", "Censored Above", static_cast<long>(above));
  OutputPrintf("\n");
}

// The sides table is indexed by the kLimit constants, which start at 1, hence the unused first
// element and the empty second. The text lives in a static buffer, so the next call that formats a
// title overwrites it.
const char* LdvTitle(bool interval, int truncation, int censoring) {
  if (interval) return "ML-Interval Regression";
  static const char* const sides[] = {"", "", "Below", "Above", "Above and Below"};
  static char title[64];
  if (truncation != kLimitNeither) {
    FormatToBuffer(title, sizeof title, "ML-Truncated %s", sides[truncation]);
    return title;
  }
  if (censoring != kLimitNeither) {
    FormatToBuffer(title, sizeof title, "ML-Censored %s", sides[censoring]);
    return title;
  }
  return "ML-Least Squares";
}

void LdvInstruction() {
  ResultsBlock block;
  // This comes first because the limits, the work record and the covariance settings below all use
  // the block and range it prepares.
  const EntryValues cluster = PrepareIndexModel(&block, "LDV", kEnt, kEqu, kSmp, kClu);
  EntryRange& range = block.range;
  const int32_t k = block.nreg;
  // A SIG option whose value is missing counts as not given, and sigma is then estimated as
  // parameter k, after the k coefficients.
  const bool fixed = OptionGiven(kSig) && IsValidValue(OptionReal(kSig, MissingValue));
  const int32_t n = fixed ? k : k + 1;
  GrowIndexModelBlock(&block, n);
  if (!fixed) FormatToBuffer(BlockLabel(&block, k), kRegressorLabelSize, "SIGMA");

  IndexModelWork work;
  work.dependent = block.dependentData;
  if (const int64_t* upp = ArgCode(kUpp)) work.upperLimits = EvaluateExpressionOverRange(&range, upp, 0);
  if (const int64_t* low = ArgCode(kLow)) work.lowerLimits = EvaluateExpressionOverRange(&range, low, 0);
  const bool interval = ArgSwitch(kInt);
  work.distribution = interval ? 1 : 0;
  work.truncation = interval ? kLimitNeither : OptionInt(kTru);
  // One model is chosen even if several are asked for: INT switches off both TRU and CEN, and TRU
  // switches off CEN.
  work.censoring = interval || work.truncation != kLimitNeither ? kLimitNeither : OptionInt(kCen);
  // Must precede the start values and the estimation, so that the mean, the spread and the fit use
  // the same entries.
  if (work.truncation != kLimitNeither) LeaveOutTruncatedEntries(&block, &work);
  work.scaleFixed = fixed ? 1 : 0;
  work.entryHook = LdvEntryHook;
  work.observationLogLik = LdvLogLik;
  work.observationDerivatives = LdvDerivatives;
  IndexModelWorkInit(&work, k, n, &block.regressorAccessor, &range);

  // gamma from INI as it stands; theta from SIG or the spread of y.
  double* x = block.coefficients;
  VecFill(x, n, 0.0);
  ApplyStartValues(x, k, kIni);
  if (fixed) {
    // The entry hook does not write a fixed scale, so it has to be set here, before estimation.
    work.scale = 1 / OptionReal(kSig, 1.0);
  } else {
    double sum = 0, count = 0;
    for (int32_t t = range.first; t <= range.last; ++t)
      if (RangeUsesEntry(&range, t)) sum += work.dependent[t], ++count;
    const double mean = sum / count;
    // Scaled by the largest deviation, so that huge values do not overflow.
    double top = 0, ss = 0;
    for (int32_t t = range.first; t <= range.last; ++t)
      if (RangeUsesEntry(&range, t)) top = std::max(top, std::fabs(work.dependent[t] - mean));
    for (int32_t t = range.first; t <= range.last; ++t)
      if (RangeUsesEntry(&range, t) && top > 0) ss += std::pow((work.dependent[t] - mean) / top, 2);
    // Standard deviation with divisor count. For y = 0, 0, 6, 6 the mean and top are 3, ss is 4
    // and s is 3, so theta starts at 1/3. A constant series gives s = 0 and falls back to 1.
    const double s = top * std::sqrt(ss / count);
    x[k] = s > 0 && std::isfinite(s) ? 1 / s : 1.0;
  }
  const bool robust = RobustCovarianceAsked(kRob, kLag, kLwi, kClu);
  SetupLagWindowFromOptions(&block.covarianceSettings, kLag, kLwi, kLwf, kDam, cluster, &range);
  const double L = EstimateIndexModel(&block, &work, x, robust, nullptr);
  const NonlinOptContext& c = work.context;

  // Back to (b, sigma) by the delta method.
  const double theta = fixed ? work.scale : x[k];
  // Q is stored by columns: a row is an estimated parameter (gamma, theta), a column a reported
  // one (b, sigma), and each element is the derivative of the second in the first.
  std::vector<double> Q(static_cast<size_t>(n) * n, 0.0), V(static_cast<size_t>(PackedSize(n))), scratch(static_cast<size_t>(n));
  auto at = [&](int32_t r, int32_t col) -> double& { return Q[static_cast<size_t>(r) + static_cast<size_t>(col) * n]; };
  for (int32_t i = 0; i < k; ++i) at(i, i) = 1 / theta;
  if (!fixed) {
    // From b = gamma / theta and sigma = 1 / theta. With gamma = 2 and theta = 0.5, b is 4, sigma
    // is 2, and their derivatives in theta are -8 and -4. This needs x still in gamma, so it must
    // run before the division below.
    for (int32_t i = 0; i < k; ++i) at(k, i) = -x[i] / (theta * theta);
    at(k, k) = -1 / (theta * theta);
  }
  PackedCongruence(block.covariance, Q.data(), V.data(), scratch.data(), n, n);
  VecCopy(V.data(), block.covariance, static_cast<int32_t>(PackedSize(n)));
  for (int32_t i = 0; i < k; ++i) x[i] /= theta;
  if (!fixed) x[k] = 1 / theta;

  // y - x'b at the usable entries.
  EntryValues residuals = AllocEntryValues(range.first, range.last);
  // Needs x already converted to b; with gamma the residuals would be in the wrong units.
  ComputeResiduals(residuals, block.dependentData, &block.regressorAccessor, x, k, block.regressorRow, &range);
  if (auto* gre = ArgObject<SeriesRecord>(kGre)) {
    EntryValues values = AllocEntryValues(range.first, range.last);
    for (int32_t t = range.first; t <= range.last; ++t)
      values[t] = RangeUsesEntry(&range, t) ? work.generalisedResiduals[t] : MissingValue;
    EntryRange where = range;
    where.mask = EntryMask{};
    SeriesStoreRange(gre, &where, values);
  }

  const char* title = ArgObject<const char>(kTit);
  PrintIndexModelHeader(&block, c, ArgSwitch(kPri),
                        title != nullptr ? title : LdvTitle(interval, work.truncation, work.censoring));
  // The statistics are printed in two calls so that the censored counts fall between the
  // observation lines and the log likelihood.
  PrintRegressionStatistics(&block, residuals, block.dependentData, kStatDependent | kStatObservations);
  if (work.censoring != kLimitNeither && !block.noOutput) PrintCensoredCounts(&work, range);
  PrintRegressionStatistics(&block, residuals, block.dependentData, kStatLogLikelihood);
  PublishIndexModel(&block, c, ArgSwitch(kVcv));
  // Sigma squared: theta = 0.5 gives 4.
  SetReservedValue("%SEESQ", 1 / (theta * theta));
  StoreIndexModelOutputs(&block, L, residuals, k);
}

}  // namespace

static void BuildLdvOptions() {
  const int32_t per_entry = TemplateWord(kParamPerEntry, kTypeReal);
  // Listed in the order of the kLimit constants, against which the chosen values are compared.
  const std::initializer_list<const char*> sides = {"NEI", "LOW", "UPP", "BOT"};
  // Cleared first so that building the list again does not append the options twice.
  g_options.clear();
  AddIndexModelOptions(&g_options);
  g_options.insert(g_options.end(), {
      OptTyped("UPP", per_entry),
      OptTyped("LOW", per_entry),
      OptChoice("TRU", sides, kLimitNeither),
      OptChoice("CEN", sides, kLimitNeither),
      OptSwitch("INT"),
      OptTyped("SIG", kTypeReal),
      OptTyped("GRE", TemplateWord(kParamSeries, tc::SeriesReal)),
      OptTyped("TIT", kTypeString),
      OptTyped("EQU", TemplateWord(kParamValue, kTypeEquation)),
      OptTyped("CLU", per_entry),
  });
}

void RegisterLdvInstruction() {
  RegisterInstruction(ins::LDV, kFitTemplate, &g_options, LdvInstruction, BuildLdvOptions);
}
