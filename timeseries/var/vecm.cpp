/*
 * Estimates a VAR in error-correction form by least squares. The differenced variables are
 * regressed on their own lagged differences, the deterministic terms and the error-correction
 * identities one entry back. The sample is settled first, then the columns are built, and since
 * the equations share their regressors, one cross-product matrix and one inverse serve them all.
 * The columns, equation terms, number pairs and labels are parallel lists that must stay in the
 * same order. Each equation is then rewritten with the new terms and passed to VarEquationOutput.
 */
#include "timeseries/var/vecm.h"

#include <algorithm>
#include <vector>

#include "core/base/errors.h"
#include "core/base/mem.h"
#include "core/base/missing.h"
#include "core/base/output.h"
#include "core/lang/models.h"
#include "core/workspace/equations.h"
#include "core/workspace/ranges.h"
#include "core/workspace/series.h"
#include "instructions/shared/regressors.h"
#include "numerics/linalg/dense.h"
#include "timeseries/var/vardefine.h"
#include "timeseries/var/varmoments.h"
#include "timeseries/var/varstate.h"

namespace {

// An error-correction identity as a linear combination of (series, lag).
struct Identity {
  // The two lists run in parallel: coefficients[k] belongs to terms[k].
  std::vector<EquationTerm> terms;
  std::vector<double> coefficients;
  // Its value at entry t: missing when a term is.
  double At(int32_t t) const {
    double sum = 0.0;
    for (size_t k = 0; k < terms.size(); ++k) {
      const double x = SeriesValueAt(terms[k].series, t - terms[k].lag);
      if (!IsValidValue(x)) return MissingValue;
      sum += coefficients[k] * x;
    }
    return sum;
  }
};

// The identity's copy with its dependent variable, when that is one of the
// system's variables, moved to the right with coefficient -1.
Identity NormalizeIdentity(EquationRecord* ect) {
  EquationCheckDefined(ect, true);
  Identity id;
  const double* b = EquationCoefficients(ect);
  for (int32_t k = 0; k < ect->count; ++k) {
    id.terms.push_back(ect->terms[k]);
    id.coefficients.push_back(b[k]);
  }
  const std::vector<SeriesRecord*>& vars = VarSystem().variables;
  // The value becomes fitted minus actual: for y = 0.8 x with x = 10 and y = 9 it is 8 - 9 = -1.
  // With a dependent variable outside the system, or none, it is the right-hand side alone.
  if (ect->dependent != nullptr && std::find(vars.begin(), vars.end(), ect->dependent) != vars.end()) {
    id.terms.push_back(EquationTerm{ect->dependent, 0});
    id.coefficients.push_back(-1.0);
  }
  return id;
}

// The value of x(t - lag) - x(t - lag - 1).
double DifferenceAt(SeriesRecord* x, int32_t t, int32_t lag) {
  const double a = SeriesValueAt(x, t - lag), b = SeriesValueAt(x, t - lag - 1);
  return IsValidValue(a) && IsValidValue(b) ? a - b : MissingValue;
}

EntryValues NewColumn(const EntryRange& range) { return AllocEntryValues(range.first, range.last); }

}  // namespace

// Range is changed in place: on return it holds the trimmed ends, mask and spread used here. The
// equations of the system lose their former terms.
SystemResults EstimateCointegrated(EntryRange* range, const int64_t* sample, const int64_t* spread,
                                   const VarOutputOptions& options) {
  VarSystemState& s = VarSystem();
  const int32_t nvar = VarVariableCount();
  const int32_t n = VarEquationCount();
  // Only the largest lag matters: lags 1 and 4 give L = 4 and differences at lags 1, 2 and 3.
  // Without lags L is 1 and there are no lagged differences.
  const int32_t L = s.lags.empty() ? 1 : *std::max_element(s.lags.begin(), s.lags.end());
  const std::vector<SeriesLagPair> deterministic = VarDeterministicPairs();
  const auto P = static_cast<int32_t>(deterministic.size());
  std::vector<Identity> identities;
  for (EquationRecord* ect : s.ectEquations) identities.push_back(NormalizeIdentity(ect));
  const auto c = static_cast<int32_t>(identities.size());

  // The sample: where the deterministic terms, the identities at t - 1 and
  // every variable at lags 0 to L exist.
  TrimRangeToRegressors(range, deterministic.data(), P);
  // The identities are evaluated at t - 1, so a term at lag q needs entry t - 1 - q, hence the
  // extra lag.
  for (const Identity& id : identities)
    for (const EquationTerm& term : id.terms) TrimRangeToSeries(range, term.series, term.lag + 1);
  // The longest difference, at lag L - 1, reads the level at t - L, so levels are needed back to
  // lag L.
  for (EquationRecord* eq : s.equations)
    for (int32_t l = 0; l <= L; ++l) TrimRangeToSeries(range, eq->dependent, l);
  BuildMaskFromExpression(range, sample);
  MaskMissingForRegressors(range, deterministic.data(), P);
  for (const Identity& id : identities)
    for (const EquationTerm& term : id.terms) MaskOutMissingEntries(range, term.series, term.lag + 1);
  for (EquationRecord* eq : s.equations)
    for (int32_t l = 0; l <= L; ++l) MaskOutMissingEntries(range, eq->dependent, l);
  if (c > 0 && !RangeIsInvalid(range) && range->first <= range->last) {
    // An entry whose error-correction value at t - 1 is missing or lies
    // outside the sample drops out.
    if (!range->mask) RangeAllocMask(range);
    // The mask is copied first so that one dropped entry does not take the next with it. If only 6
    // is skipped in 5 to 8, entry 7 drops out and 8 stays; reading the changing mask would drop 8
    // as well.
    std::vector<uint8_t> before;
    for (int64_t t = range->first; t <= range->last; ++t) before.push_back(RangeUsesEntry(range, t) ? 1 : 0);
    for (int64_t t = range->first; t <= range->last; ++t) {
      bool drop = t - 1 >= range->first && before[static_cast<size_t>(t - 1 - range->first)] == 0;
      for (const Identity& id : identities) drop = drop || !IsValidValue(id.At(t - 1));
      if (drop) range->mask[t] = 0;
    }
  }
  // The spread and the count of observations come after the last change to the mask, so they refer
  // to the final sample.
  range->spread = spread != nullptr ? EvaluateExpressionOverRange(range, spread, 3) : EntryValues{};
  SystemResults results;
  results.nobs = RangeRequireEntries(range);
  if (range->first < 1) RaiseError(505, "Using", range->first, range->last, "the system");

  // The regressors: lagged differences, deterministic terms, identities at
  // t - 1; their equation terms and labels.
  const int32_t K = (L - 1) * nvar + P + c;
  auto* columns = static_cast<EntryValues*>(MemAllocTemp(std::max(K, 1), sizeof(EntryValues)));
  std::vector<EquationTerm> terms;
  std::vector<SeriesLagPair> pairs;
  std::vector<char> labels(static_cast<size_t>(std::max(K, 1)) * kRegressorLabelSize, 0);
  int32_t at = 0;
  auto label = [&](int32_t k) { return &labels[static_cast<size_t>(k) * kRegressorLabelSize]; };
  // The index "at" runs on through the three loops, so the columns are numbered in the same order
  // in which terms and pairs are appended.
  for (int32_t v = 0; v < nvar; ++v) {
    SeriesRecord* x = s.variables[static_cast<size_t>(v)];
    for (int32_t k = 1; k < L; ++k, ++at) {
      columns[at] = NewColumn(*range);
      for (int64_t t = range->first; t <= range->last; ++t) columns[at][t] = DifferenceAt(x, t, k);
      // The difference of the v-th dependent at lag k, as the model reads it.
      auto* reference = reinterpret_cast<SeriesRecord*>(static_cast<intptr_t>(-(v + 1)));
      // The reference is a number in a pointer's place and must not be followed. Differences use
      // -1, -2 and so on, identities 0 and up, so the two cannot collide.
      terms.push_back(EquationTerm{reference, k});
      pairs.push_back(SeriesLagPair{-(v + 1), k});
      FormatToBuffer(label(at), kRegressorLabelSize, "D_%s(%ld)", SeriesGetName(x), k);
    }
  }
  const char* deterministic_labels = MakeRegressorLabels(deterministic.data(), P);
  for (int32_t p = 0; p < P; ++p, ++at) {
    SeriesRecord* series = SeriesByNumber(deterministic[static_cast<size_t>(p)].series);
    columns[at] = SeriesLagView(series, deterministic[static_cast<size_t>(p)].lag);
    terms.push_back(EquationTerm{series, deterministic[static_cast<size_t>(p)].lag});
    pairs.push_back(deterministic[static_cast<size_t>(p)]);
    FormatToBuffer(label(at), kRegressorLabelSize, "%s", deterministic_labels + static_cast<int64_t>(p) * kRegressorLabelSize);
  }
  for (int32_t e = 0; e < c; ++e, ++at) {
    columns[at] = NewColumn(*range);
    for (int64_t t = range->first; t <= range->last; ++t) columns[at][t] = identities[static_cast<size_t>(e)].At(t - 1);
    // The identity's index at lag 1.
    terms.push_back(EquationTerm{reinterpret_cast<SeriesRecord*>(static_cast<intptr_t>(e)), 1});
    pairs.push_back(SeriesLagPair{e, 1});
    FormatToBuffer(label(at), kRegressorLabelSize, "EC%ld{1}", e + 1);
  }
  // The regressors take columns 0 to K - 1 and the differenced dependents K to K + n - 1, which is
  // the numbering given to Solve below.
  std::vector<EntryValues> all(columns, columns + K);
  std::vector<EntryValues> differences;
  for (EquationRecord* eq : s.equations) {
    EntryValues dy = NewColumn(*range);
    for (int64_t t = range->first; t <= range->last; ++t) dy[t] = DifferenceAt(eq->dependent, t, 0);
    differences.push_back(dy);
    all.push_back(dy);
  }

  // X'X once; every equation's coefficients from it.
  SystemMoments moments;
  moments.AccumulateColumns(all, *range);
  std::vector<int32_t> regressors(static_cast<size_t>(K)), dependents;
  for (int32_t k = 0; k < K; ++k) regressors[static_cast<size_t>(k)] = k;
  for (int32_t j = 0; j < n; ++j) dependents.push_back(K + j);
  std::vector<double> inverse(static_cast<size_t>(PackedSize(K))), b(static_cast<size_t>(K) * n);
  // The empty prior adds nothing, which makes this plain least squares. The solutions lie one
  // after another in b, so equation j starts at b[j * K].
  const int32_t rank = moments.Solve(regressors, dependents, {}, inverse.data(), b.data(), nullptr);

  for (int32_t j = 0; j < n; ++j) {
    EquationRecord* eq = s.equations[static_cast<size_t>(j)];
    // The equation is resized before its terms and coefficients are copied in. The columns above
    // come from the variable list and the dependents, not from these terms, so the references left
    // here do not disturb a later run.
    EquationResize(eq, K);
    std::copy(terms.begin(), terms.end(), eq->terms);
    std::copy(b.begin() + static_cast<int64_t>(j) * K, b.begin() + static_cast<int64_t>(j + 1) * K,
              EquationCoefficients(eq));
    // The blocks live in a deque, so this reference and the pointers into the block stay valid as
    // further blocks are added.
    ResultsBlock& block = results.NextBlock();
    block.nreg = K;
    AllocateResultsArrays(&block, 0);
    std::copy(pairs.begin(), pairs.end(), block.regressors);
    std::copy(labels.begin(), labels.begin() + static_cast<int64_t>(K) * kRegressorLabelSize, block.labels);
    std::copy(columns, columns + K, block.regressorData);
    block.dependent = eq->dependent;
    block.range = *range;
    block.dependentData = differences[static_cast<size_t>(j)];
    // The accessor is given the block's own data and range, so both must be filled by now.
    RowAccessorInitSeries(&block.regressorAccessor, K, block.regressorData, &block.range);
    std::copy(b.begin() + static_cast<int64_t>(j) * K, b.begin() + static_cast<int64_t>(j + 1) * K, block.coefficients);
    // Each block gets the same unscaled inverse; the equations differ in their residual variance,
    // which the small-sample form brings in later.
    std::copy(inverse.begin(), inverse.end(), block.covariance);
    block.rank = rank;
    block.statisticForm = kFormSmallSample;
    block.kind = kRegKindCoefficients;
    // Called in order of j, since the call for equation 0 prints the header for the system.
    results.residuals.push_back(VarEquationOutput(j, &block, eq, options));
    results.totalRegressors += K;
    results.largest = std::max(results.largest, K);
  }
  results.range = *range;
  return results;
}
