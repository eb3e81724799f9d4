/*
 * Estimates the equations of the current system over one common sample and hands the results on
 * for output. The handler fixes the sample, accumulates one matrix of cross products over it, and
 * lets either least squares or mixed estimation solve from that matrix. Each estimate is then
 * stored in its equation and KF array, copied to a results block and reported, before the
 * system-wide finish. A system with error-correction equations and a model takes a separate path
 * that joins again at that finish. The system itself is shared state reached through VarSystem().
 */
#include "timeseries/var/estimate.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/base/errors.h"
#include "core/base/missing.h"
#include "core/base/output.h"
#include "core/base/typecodes.h"
#include "core/lang/models.h"
#include "core/program/instable.h"
#include "core/program/lagcards.h"
#include "core/program/options.h"
#include "core/program/params.h"
#include "core/program/progcodes.h"
#include "core/workspace/arrays.h"
#include "core/workspace/equations.h"
#include "core/workspace/ranges.h"
#include "core/workspace/reserved.h"
#include "core/workspace/series.h"
#include "estimation/results/handlerargs.h"
#include "estimation/results/stdoutput.h"
#include "instructions/shared/regressors.h"
#include "numerics/linalg/dense.h"
#include "numerics/regression/rows.h"
#include "timeseries/var/vardefine.h"
#include "timeseries/var/varmoments.h"
#include "timeseries/var/varoutput.h"
#include "timeseries/var/varstate.h"
#include "timeseries/var/vecm.h"

namespace {

OptionList g_options;
// These are positions in g_options, so they must keep the order of the list in
// BuildEstimateOptions: kPri is 0 for PRI and kTit is 15 for TIT.
enum { kPri, kFte, kSmp, kSpr, kCmo, kDum, kDfc, kCvo, kSig, kRes, kCoe, kCoh, kLag, kOls, kMod, kTit };

// The pairs keep the order of the equation's terms. Columns, coefficients and covariance rows
// built from them follow the same order, which lets KeepEstimate copy coefficients straight back.
std::vector<SeriesLagPair> EquationPairs(const EquationRecord* eq) {
  std::vector<SeriesLagPair> pairs;
  for (int32_t k = 0; k < eq->count; ++k)
    pairs.push_back(SeriesLagPair{SeriesGetNumber(eq->terms[k].series), eq->terms[k].lag});
  return pairs;
}

// The common sample of the equations: the range where every dependent
// variable and regressor exists, less the SMPL entries and every entry with
// a missing value; the spread values.
int32_t SystemSample(EntryRange* range, const int64_t* sample, const int64_t* spread) {
  // Each distinct (series, lag) once: a VAR's equations share them.
  std::vector<SeriesLagPair> pairs;
  for (EquationRecord* eq : VarSystem().equations) {
    std::vector<SeriesLagPair> terms = EquationPairs(eq);
    // The dependent variable enters at lag 0, so that its gaps shorten or mask the sample just as
    // a regressor's do.
    if (eq->dependent != nullptr) terms.push_back(SeriesLagPair{SeriesGetNumber(eq->dependent), 0});
    for (const SeriesLagPair& p : terms)
      if (FindSeriesLagPair(pairs.data(), static_cast<int32_t>(pairs.size()), p.series, p.lag) < 0) pairs.push_back(p);
  }
  const auto n = static_cast<int32_t>(pairs.size());
  TrimRangeToRegressors(range, pairs.data(), n);
  BuildMaskFromExpression(range, sample);
  MaskMissingForRegressors(range, pairs.data(), n);
  range->spread = spread != nullptr ? EvaluateExpressionOverRange(range, spread, 3) : EntryValues{};
  // Entries are counted only after trimming and both masks, so nobs is the number in use.
  // MixedEstimation later divides by it.
  const int32_t nobs = RangeRequireEntries(range);
  if (range->first < 1) RaiseError(505, "Using", range->first, range->last, "the system");
  return nobs;
}

// The equation variance KFSET gave (1 with the default variances).
double GivenVariance(int32_t i, const EntryRange& range) {
  const VarSystemState& s = VarSystem();
  if (s.defaultVariances) return 1.0;
  if (s.constantVariances) return i < static_cast<int32_t>(s.variances.size()) ? s.variances[static_cast<size_t>(i)] : 1.0;
  if (i >= static_cast<int32_t>(s.varianceSeries.size())) return 1.0;
  return SeriesValueAt(s.varianceSeries[static_cast<size_t>(i)], range.last);
}

struct EquationEstimate {
  std::vector<double> coefficients;
  std::vector<double> covariance;  // packed, scaled by the given variance
  int32_t rank = 0;
};

// Stores the estimate in the equation and, for an equation with a KF array,
// the covariance in it.
void KeepEstimate(int32_t i, const EquationEstimate& e) {
  const VarSystemState& s = VarSystem();
  EquationRecord* eq = s.equations[static_cast<size_t>(i)];
  double* b = EquationCoefficients(eq);
  std::copy(e.coefficients.begin(), e.coefficients.end(), b);
  // There may be fewer KF arrays than equations; the extra equations keep only their coefficients.
  // KALMAN starts from the covariance stored here, so it has to be the scaled, packed one.
  if (i < static_cast<int32_t>(s.kfArrays.size())) {
    const auto K = static_cast<int32_t>(e.coefficients.size());
    auto* data = static_cast<double*>(DimensionArray(s.kfArrays[static_cast<size_t>(i)], K, K, nullptr));
    std::copy(e.covariance.begin(), e.covariance.end(), data);
  }
}

// Least squares, equation by equation, from one matrix of cross products.
std::vector<EquationEstimate> LeastSquares(const SystemMoments& moments, const EntryRange& range) {
  const VarSystemState& s = VarSystem();
  const int32_t n = VarEquationCount();
  std::vector<EquationEstimate> out(static_cast<size_t>(n));
  if (s.isVar && n > 0) {
    // Every equation of a VAR has the same regressors: one factorisation.
    const std::vector<int32_t> columns = moments.Columns(EquationPairs(s.equations[0]));
    std::vector<int32_t> dependents;
    for (EquationRecord* eq : s.equations) dependents.push_back(moments.Column(SeriesGetNumber(eq->dependent), 0));
    const auto K = static_cast<int32_t>(columns.size());
    // Solve fills b with one run of K coefficients per dependent, in equation order. With K = 5,
    // the second equation (i = 1) takes b[5] to b[9].
    std::vector<double> inverse(static_cast<size_t>(PackedSize(K))), b(static_cast<size_t>(K) * n);
    const int32_t rank = moments.Solve(columns, dependents, {}, inverse.data(), b.data(), nullptr);
    for (int32_t i = 0; i < n; ++i) {
      EquationEstimate& e = out[static_cast<size_t>(i)];
      e.coefficients.assign(b.begin() + static_cast<int64_t>(i) * K, b.begin() + static_cast<int64_t>(i + 1) * K);
      // Each equation gets its own copy of the shared inverse because the next step scales it by
      // that equation's variance: an element 0.5 with variance 4 becomes 2.
      e.covariance = inverse;
      const double v = GivenVariance(i, range);
      for (double& c : e.covariance) c *= v;
      e.rank = rank;
    }
    return out;
  }
  // Outside a VAR the regressors may differ by equation, so each is solved from its own columns of
  // the same moments. The empty third argument is the place where MixedEstimation passes its
  // prior.
  for (int32_t i = 0; i < n; ++i) {
    EquationRecord* eq = s.equations[static_cast<size_t>(i)];
    const std::vector<int32_t> columns = moments.Columns(EquationPairs(eq));
    const auto K = static_cast<int32_t>(columns.size());
    EquationEstimate& e = out[static_cast<size_t>(i)];
    e.covariance.assign(static_cast<size_t>(PackedSize(K)), 0.0);
    e.coefficients.assign(static_cast<size_t>(K), 0.0);
    e.rank = moments.Solve(columns, {moments.Column(SeriesGetNumber(eq->dependent), 0)}, {}, e.covariance.data(),
                           e.coefficients.data(), nullptr);
    const double v = GivenVariance(i, range);
    for (double& c : e.covariance) c *= v;
  }
  return out;
}

// Theil's mixed estimation: the prior as K dummy observations per equation.
std::vector<EquationEstimate> MixedEstimation(const SystemMoments& moments, const EntryRange& range, int32_t nobs) {
  const VarSystemState& s = VarSystem();
  const int32_t n = VarEquationCount(), nvar = VarVariableCount();
  const auto nl = static_cast<int32_t>(s.lags.size());
  if (static_cast<int32_t>(s.kfArrays.size()) < n) RaiseError(1106, "KFSET", static_cast<int32_t>(s.kfArrays.size()), n);
  // The first equation's columns serve for all, since this is reached only for a VAR. Lag k of
  // variable j sits at j * nl + k, and the deterministic terms follow from nvar * nl.
  const std::vector<int32_t> columns = moments.Columns(EquationPairs(s.equations[0]));
  const auto K = static_cast<int32_t>(columns.size());
  // P counts the deterministic terms: with 2 variables, 4 lags and a constant, K is 9 and P is 1.
  const int32_t P = K - nvar * nl;
  if (auto* cmo = ArgObject<ArrayDescriptor>(kCmo)) {
    auto* data = static_cast<double*>(DimensionArray(cmo, K, K, nullptr));
    for (int32_t r = 0; r < K; ++r)
      for (int32_t c = 0; c <= r; ++c) data[PackedIndex(r, c)] = moments.Value(columns[static_cast<size_t>(r)], columns[static_cast<size_t>(c)]);
  }
  // E, (K + 1) x n by columns: E[i][p] at p + i (K + 1).
  std::vector<double> E(static_cast<size_t>(K + 1) * n, 0.0);
  // Rows 0 to K - 1 hold the weight of the dummy observation on each coefficient, and row K holds
  // the weighted mean of the variable's own first lag. In weight(), column nvar of the prior
  // matrix is that mean, and the columns before it are relative tightnesses.
  auto at = [&](int32_t i, int32_t p) -> double& { return E[static_cast<size_t>(p) + static_cast<size_t>(i) * (K + 1)]; };
  auto weight = [&](int32_t i, int32_t j) { return s.priorMatrix[static_cast<size_t>(i) * (nvar + 1) + j]; };
  if (s.priorType == kPriorFull) {
    const auto* full = static_cast<const double*>(ArrayGetDataOfSize(s.fullPrior, K + 1, n));
    std::copy(full, full + static_cast<int64_t>(K + 1) * n, E.begin());
  } else {
    std::vector<double> factor(static_cast<size_t>(nl));
    for (int32_t k = 0; k < nl; ++k) {
      // The decay uses the lag itself, not its position in the list. At lag 4, a geometric decay
      // of 0.5 gives 0.125, and the other form with decay 1 gives 0.25.
      const double l = s.lags[static_cast<size_t>(k)];
      factor[static_cast<size_t>(k)] =
          s.lagDecayType == kDecayGeometric ? std::pow(s.decay, l - 1.0) : 1.0 / std::pow(l, s.decay);
    }
    for (int32_t i = 0; i < n; ++i) {
      for (int32_t j = 0; j < nvar; ++j)
        for (int32_t k = 0; k < nl; ++k) {
          // d is the prior's spread before scaling, and the dummy's weight is its reciprocal: 0.5
          // * 0.5 * 0.2 = 0.05 gives 20. A zero d stores 0 instead of dividing. The deterministic
          // rows are not set here and stay 0 from the initial fill.
          const double d = weight(i, j) * factor[static_cast<size_t>(k)] * s.tightness;
          at(i, j * nl + k) = d != 0.0 ? 1.0 / d : 0.0;
        }
      const double own = weight(i, i) * s.tightness;
      at(i, K) = own != 0.0 ? weight(i, nvar) / own : 0.0;
    }
  }
  // A full prior is taken as already scaled unless scaleFull is set.
  if (s.priorType != kPriorFull || s.scaleFull) {
    // The scale of each variable: the standard error of its regression on
    // its own lags and the deterministic terms.
    std::vector<double> scale(static_cast<size_t>(nvar));
    for (int32_t i = 0; i < nvar; ++i) {
      std::vector<int32_t> own;
      for (int32_t k = 0; k < nl; ++k) own.push_back(columns[static_cast<size_t>(i * nl + k)]);
      for (int32_t p = nvar * nl; p < K; ++p) own.push_back(columns[static_cast<size_t>(p)]);
      double rss = 0.0;
      std::vector<double> b(own.size());
      moments.Solve(own, {moments.Column(SeriesGetNumber(s.variables[static_cast<size_t>(i)]), 0)}, {}, nullptr,
                    b.data(), &rss);
      // The divisor is nobs, with no correction for regressors: a sum of squares of 50 over 200
      // entries gives 0.5. The max keeps a sum rounded below zero out of the square root.
      scale[static_cast<size_t>(i)] = std::sqrt(std::max(rss, 0.0) / nobs);
    }
    for (int32_t i = 0; i < n; ++i) {
      // Lag rows are multiplied by the scale of the variable being lagged, so the prior does not
      // depend on its units: a weight of 10 with scale 3 becomes 30. The deterministic rows and
      // the mean row take the equation's own scale instead, hence the loop up to and including K.
      for (int32_t j = 0; j < nvar; ++j)
        for (int32_t k = 0; k < nl; ++k) at(i, j * nl + k) *= scale[static_cast<size_t>(j)];
      const double own = i < nvar ? scale[static_cast<size_t>(i)] : 1.0;
      for (int32_t p = nvar * nl; p <= K; ++p) at(i, p) *= own;
    }
  }
  // DUM receives the dummies after scaling, in the K + 1 by n layout that a full prior is read in.
  if (auto* dum = ArgObject<ArrayDescriptor>(kDum)) SetArrayValues(dum, E.data(), K + 1, n);
  std::vector<EquationEstimate> out(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) {
    std::vector<double> diagonal(static_cast<size_t>(K)), rhs(static_cast<size_t>(K), 0.0);
    for (int32_t p = 0; p < K; ++p) diagonal[static_cast<size_t>(p)] = at(i, p);
    // Only the own first lag is pulled towards a mean other than zero. With mean 1 and d = 0.2,
    // both factors are 5 and the right side is 25, which over the squared weight 25 gives back 1.
    // A scale of 2 makes it 100 over 100, so scaling leaves the mean alone.
    if (nl > 0 && i < nvar) rhs[static_cast<size_t>(i * nl)] = at(i, K) * at(i, i * nl);
    EquationEstimate& e = out[static_cast<size_t>(i)];
    e.covariance.assign(static_cast<size_t>(PackedSize(K)), 0.0);
    e.coefficients.assign(static_cast<size_t>(K), 0.0);
    const int32_t rank =
        moments.Solve(columns, {moments.Column(SeriesGetNumber(s.equations[static_cast<size_t>(i)]->dependent), 0)},
                      {diagonal, rhs}, e.covariance.data(), e.coefficients.data(), nullptr);
    // The rank passed on to the results block is capped at the deterministic terms, so the lag
    // coefficients held by the prior are not counted: K = 9 and P = 1 give 1.
    e.rank = std::min(P, rank);
    const double v = GivenVariance(i, range);
    for (double& c : e.covariance) c *= v;
  }
  return out;
}

void EstimateInstruction() {
  VarSystemState& s = VarSystem();
  // A model given with MOD has to be loaded first, because the stage check, the equation count and
  // everything after them read the system it sets up.
  if (auto* model = ArgObject<ModelRecord>(kMod)) SystemFromModel(model);
  if (s.stage < kVarComplete) RaiseError(1104);
  const int32_t n = VarEquationCount();
  if (n == 0) RaiseError(1117, "ESTIMATE");
  auto* coh = ArgObject<ArrayDescriptor>(kCoh);
  // A coefficient history is kept for a single equation only. With more, the instruction warns,
  // drops the request and carries on.
  if (coh != nullptr && n > 1) {
    ReportWarning(1111);
    coh = nullptr;
  }
  EntryRange range;
  RangeInitUnset(&range);
  // An end that was not given stays unset for the sample step to settle, so the two are compared
  // only when both were given.
  range.first = EntryParamOrUnset(Slot(1).value.i, ArgGiven(1));
  range.last = EntryParamOrUnset(Slot(2).value.i, ArgGiven(2));
  if (ArgGiven(1) && ArgGiven(2) && range.last < range.first) RaiseError(511, range.first, range.last);

  VarOutputOptions options;
  options.print = ArgSwitch(kPri);
  // FTE is on by default, so without printing the tests run only if the option was given
  // explicitly.
  options.ftests = s.isVar && ArgSwitch(kFte) && (options.print || OptionGiven(kFte));
  options.dfCorrection = OptionInt(kDfc);
  options.residualBase = VarSeriesParameter(3);
  options.coefficientBase = VarSeriesParameter(4);
  options.residualSeries = ArgObject<ArrayDescriptor>(kRes);
  options.coefficientHistory = coh;
  if (options.residualSeries != nullptr) DimensionVectorOfSeries(options.residualSeries, n);
  if (coh != nullptr && n == 1) DimensionVectorOfSeries(coh, s.equations[0]->count);

  SystemResults results;
  // This path receives the sample and spread expressions unevaluated and works out its own range
  // and results. It therefore skips SystemSample and KeepEstimate.
  if (!s.ectEquations.empty() && s.model != nullptr) {
    options.ftests = false;
    options.method = "Cointegrated Least Squares";
    results = EstimateCointegrated(&range, ArgCode(kSmp), ArgCode(kSpr), options);
  } else {
    RequireOrdinaryTerms("ESTIMATE");
    const int32_t nobs = SystemSample(&range, ArgCode(kSmp), ArgCode(kSpr));
    SystemMoments moments;
    std::vector<SeriesLagPair> pairs;
    for (EquationRecord* eq : s.equations) {
      const std::vector<SeriesLagPair> terms = EquationPairs(eq);
      pairs.insert(pairs.end(), terms.begin(), terms.end());
    }
    // The dependents must be among the pairs too, since both estimators look up their columns at
    // lag 0 in these moments.
    for (EquationRecord* eq : s.equations) pairs.push_back(SeriesLagPair{SeriesGetNumber(eq->dependent), 0});
    moments.Accumulate(pairs, range);
    // A prior is used only for a VAR and only without OLS; otherwise the same moments go to least
    // squares.
    const bool mixed = s.priorType != kPriorNone && !ArgSwitch(kOls) && s.isVar;
    const std::vector<EquationEstimate> estimates =
        mixed ? MixedEstimation(moments, range, nobs) : LeastSquares(moments, range);
    options.method = mixed ? "Mixed Estimation" : "Least Squares";
    results.nobs = nobs;
    for (int32_t i = 0; i < n; ++i) {
      const EquationEstimate& e = estimates[static_cast<size_t>(i)];
      EquationRecord* eq = s.equations[static_cast<size_t>(i)];
      // The equation is updated before its block is prepared, and the block is complete before
      // VarEquationOutput reads it and returns the residuals.
      KeepEstimate(i, e);
      ResultsBlock& block = results.NextBlock();
      PrepareEquationBlock(&block, eq, range);
      std::copy(e.coefficients.begin(), e.coefficients.end(), block.coefficients);
      std::copy(e.covariance.begin(), e.covariance.end(), block.covariance);
      block.rank = e.rank;
      // With default variances the covariance is the bare inverse of the cross products, scaled by
      // 1; otherwise it already carries the given variance. KALMAN picks the form by the same
      // test.
      block.statisticForm = s.defaultVariances ? kFormSmallSample : kFormAsymptotic;
      block.kind = kRegKindCoefficients;
      results.residuals.push_back(VarEquationOutput(i, &block, eq, options));
      results.totalRegressors += eq->count;
      results.largest = std::max(results.largest, eq->count);
    }
    results.range = range;
  }
  // Both paths end here, so either must have filled results first.
  FinishSystemEstimation(&results, ArgObject<ArrayDescriptor>(kCoe), ArgObject<ArrayDescriptor>(kCvo), ArgSwitch(kSig));
}

}  // namespace

// The order of this list gives the options their numbers in the enum above; insert or move an
// entry in both places together. PRI and FTE start switched on.
static void BuildEstimateOptions() {
  const int32_t per_entry = TemplateWord(kParamPerEntry, kTypeReal);
  const int32_t vector_of_series = TemplateWord(kParamSetVariable, tc::VectorOfSeries);
  g_options = {OptSwitch("PRI", 1),
               OptSwitch("FTE", 1),
               OptTyped("SMP", per_entry),
               OptTyped("SPR", per_entry),
               OptTyped("CMO", TemplateWord(kParamSetVariable, tc::SymmetricReal)),
               OptTyped("DUM", TemplateWord(kParamSetVariable, tc::RectangularReal)),
               OptTyped("DFC", kTypeInteger),
               OptTyped("CVO", TemplateWord(kParamSetVariable, tc::SymmetricReal)),
               OptSwitch("SIG"),
               OptTyped("RES", vector_of_series),
               OptTyped("COE", TemplateWord(kParamSetVariable, tc::RectangularReal)),
               OptTyped("COH", vector_of_series),
               OptTyped("LAG", TemplateWord(kParamValue, kTypeAny)),
               OptSwitch("OLS"),
               OptTyped("MOD", TemplateWord(kParamValue, kTypeModel)),
               OptTyped("TIT", kTypeString)};
}

void RegisterEstimateInstruction() {
  // The range takes parameters 1 and 2, so the two series are 3 and 4, the numbers the handler
  // passes to VarSeriesParameter. The closing 0 ends the template.
  static constexpr ParamTemplateWord kTemplate[] = {
      TemplateWord(kParamRange, 0), TemplateWord(kParamSeries, tc::SeriesReal),
      TemplateWord(kParamSeries, tc::SeriesReal), TemplateWord(kParamValue, kTypeInteger),
      TemplateWord(kParamValue, kTypeInteger), 0};
  RegisterInstruction(ins::EST, kTemplate, &g_options, EstimateInstruction, BuildEstimateOptions);
}
