/*
 * Tests hypotheses about the coefficients of the last regression: the value and standard error of
 * one function of them, or a joint Wald test on a chosen subset. EXCLUDE and TEST both reduce
 * their input to a Selection, and WaldTestOnSubset cuts out the matching covariance block, forms
 * the quadratic form and passes it to PrintTestStatistics. SUMMARIZE instead builds a weight
 * vector over all coefficients and takes a single variance from it. Everything reads the shared
 * LastRegression block, so a regression must have been stored first.
 */
#include "estimation/tests/coeftests.h"

#include <cmath>
#include <string>
#include <vector>

#include "core/workspace/arrays.h"
#include "core/base/errors.h"
#include "core/lang/evaluator.h"
#include "core/lang/exprtypes.h"
#include "core/program/instable.h"
#include "core/program/progcodes.h"
#include "core/program/lagcards.h"
#include "core/base/missing.h"
#include "core/base/output.h"
#include "core/workspace/reserved.h"
#include "core/base/typecodes.h"
#include "estimation/results/handlerargs.h"
#include "estimation/results/laststore.h"
#include "estimation/results/stdoutput.h"
#include "estimation/tests/cdf.h"
#include "instructions/functions/derivative.h"
#include "instructions/shared/regressors.h"
#include "numerics/linalg/dense.h"
#include "numerics/special/distributions.h"
#include "numerics/linalg/factor.h"
#include "numerics/format/pictures.h"

namespace {


OptionList g_sum_options, g_exc_options, g_test_options;
// The enumerators are indexes into the lists assigned in BuildCoefficientTestOptions, whose order
// they must match.
enum { kSumPri, kSumTit, kSumSca, kSumFor, kSumEnt, kSumAll, kSumVec, kSumVal };
enum { kExcPri, kExcTit, kExcSca, kExcFor, kExcEnt, kExcAll };
enum { kTestPri, kTestTit, kTestSca, kTestFor, kTestCoe, kTestCov, kTestEnt, kTestAll, kTestVec, kTestZer };

// The coefficients a test is about: 0-based positions in the last regression.
struct Selection {
  // Runs parallel to pairs: element i of both describes the same coefficient, so anything that
  // filters one must filter the other.
  std::vector<int32_t> positions;
  std::vector<SeriesLagPair> pairs;  // their regressors
};

Selection SelectAll() {
  const ResultsBlock& last = LastRegression();
  Selection s;
  for (int32_t i = 0; i < last.nreg; ++i) {
    s.positions.push_back(i);
    s.pairs.push_back(last.regressors[i]);
  }
  return s;
}

// The regressor list on the card, each found among the last regression's
// regressors (error 1404 with the label of one that is not).
Selection SelectByRegressors(int32_t entries) {
  const ResultsBlock& last = LastRegression();
  const int32_t n = ReadRegressorList(entries);
  Selection s;
  s.pairs.resize(static_cast<size_t>(n));
  // An empty list skips the copy and gives an empty selection.
  if (n > 0) GetRegressorPairs(s.pairs.data());
  for (const SeriesLagPair& p : s.pairs) {
    const int32_t k = FindSeriesLagPair(last.regressors, last.nreg, p.series, p.lag);
    if (k < 0) RaiseError(1404, FormatRegressorLabel(p.series, p.lag));
    // Positions follow the order on the card, not the regression's order, and a regressor named
    // twice appears twice.
    s.positions.push_back(k);
  }
  return s;
}

struct WaldSettings {
  const char* title = nullptr;
  int form = 0;
  bool scale = true;
  bool print = true;
};

WaldSettings ReadWaldSettings(int pri, int tit, int sca, int form) {
  WaldSettings w;
  w.print = ArgSwitch(pri);
  w.title = ArgObject<const char>(tit);
  w.scale = ArgSwitch(sca);
  w.form = ArgChoice(form);
  return w;
}

// Tests that the selected coefficients equal the values (zero without them),
// with the given covariance (packed k) and coefficients.
void WaldTestOnSubset(const Selection& s, const double* covariance, const double* coefficients, const double* values,
                      const WaldSettings& settings) {
  const int32_t m = static_cast<int32_t>(s.positions.size());
  // The extra element keeps both buffers non-empty when nothing is selected.
  std::vector<double> V(static_cast<size_t>(PackedSize(m)) + 1), d(static_cast<size_t>(m) + 1);
  for (int32_t i = 0; i < m; ++i) {
    const int32_t pi = s.positions[static_cast<size_t>(i)];
    // The selected block is gathered into a packed triangle of its own. With positions {3, 1},
    // element (1, 0) of V comes from the pair (1, 3), so the row asked for can be smaller than the
    // column. A repeated position gives two identical rows, and the rank then falls below m.
    for (int32_t j = 0; j <= i; ++j) V[PackedIndex(i, j)] = covariance[PackedIndex(pi, s.positions[static_cast<size_t>(j)])];
    d[static_cast<size_t>(i)] = coefficients[pi] - (values != nullptr ? values[i] : 0.0);
  }
  // Null values mean the zero hypothesis of EXCLUDE, and only then are the regressors listed. TEST
  // always passes a pointer, even when its values are all zero.
  const bool hypothesis = values == nullptr && (LastRegression().kind & kRegKindRegressors);
  // The title is printed here, ahead of the hypothesis, and is not passed on in test; otherwise
  // PrintTestStatistics would print it again.
  if (settings.print && settings.title != nullptr) OutputPrintf("\n%s\n", settings.title);
  if (settings.print && hypothesis) {
    OutputPrintf("\nNull Hypothesis : The Following Coefficients Are Zero");
    PrintRegressorList(s.pairs.data(), m);
  }
  WaldTestResult test;
  test.statistic = WaldQuadraticForm(V.data(), d.data(), m, &test.rank);
  // The sign matters only for a single restriction, where the t form takes the direction of the
  // difference d[0].
  test.sign = m > 0 && d[0] < 0 ? -1.0 : 1.0;
  test.restrictions = m;
  test.form = settings.form;
  test.scale = settings.scale;
  test.print = settings.print;
  PrintTestStatistics(test);
}

// ---- SUMMARIZE ----------------------------------------------------------------

// The value and gradient of the expression with respect to the stored coefficients.
double ExpressionAndGradient(int64_t* code, double* gradient, int32_t k) {
  const ResultsBlock& last = LastRegression();
  std::vector<const double*> vars(static_cast<size_t>(k) + 1);
  // The derivatives are taken with respect to these addresses, so they must point at the stored
  // coefficients themselves and not at copies.
  for (int32_t i = 0; i < k; ++i) vars[static_cast<size_t>(i)] = last.coefficients + i;
  const int type = RunExpressionWithGradient(code, vars.data(), k) & 0xFFF;
  const EvalCell* r = EvalResultCell();
  // An integer result is converted to a real, and a result of any other type becomes missing.
  const double value = type == et::kReal ? r->d : type == et::kInteger ? r->i : MissingValue;
  VecCopy(GradientResult(), gradient, k);
  return value;
}

void SummarizeInstruction() {
  const ResultsBlock& last = LastRegression();
  // An expression per entry leaves its code in the slot (with no plain type).
  auto* expression = ParameterCount() >= 1 ? static_cast<int64_t*>(Slot(1).value.p) : nullptr;
  const auto* vec = ArgObject<const ArrayDescriptor>(kSumVec);
  const bool all = ArgSwitch(kSumAll);
  // A regressor list has to be looked up by series and lag, so it needs a regression that has
  // regressors. The other three forms work from coefficients and a covariance alone.
  const uint8_t needed = vec != nullptr || all || expression != nullptr ? kRegKindCovariance : kRegKindRegressors;
  if (!(last.kind & needed)) RaiseError(1401);
  const int32_t k = last.nreg;
  std::vector<double> w(static_cast<size_t>(k) + 1, 0.0);
  double value = 0.0;
  Selection selected;
  // An expression takes precedence over VEC, and VEC over ALL or the card.
  if (expression != nullptr) {
    value = ExpressionAndGradient(expression, w.data(), k);
  } else if (vec != nullptr) {
    VecCopy(static_cast<const double*>(ArrayGetDataOfSize(vec, k, 1)), w.data(), k);
  } else {
    selected = all ? SelectAll() : SelectByRegressors(OptionInt(kSumEnt));
    // The weight is set rather than added, so a regressor listed twice still counts once.
    for (int32_t p : selected.positions) w[static_cast<size_t>(p)] = 1.0;
  }
  // This is the variance w'Vw. For an expression w is the gradient, which makes it the
  // delta-method approximation. With weights 1 and 1, variances 0.04 and 0.01, covariance 0.02 and
  // scale 1, it is 0.04 + 0.01 + 2 * 0.02 = 0.09, so the standard error is 0.3.
  double v = PackedQuadForm(last.covariance, w.data(), k) * StoredCovarianceScale();
  double se = 0.0;
  // A variance that is zero, negative or not a number is reported as zero, and t then becomes 0
  // instead of dividing by zero.
  if (v > 0)
    se = std::sqrt(v);
  else
    v = 0.0;
  // VAL replaces only the value; the standard error still comes from w. Without VAL or an
  // expression the value is the weighted sum, so coefficients 0.5 and 0.25 with unit weights give
  // 0.75.
  const bool given_value = OptionGiven(kSumVal);
  if (given_value)
    value = OptionReal(kSumVal, MissingValue);
  else if (expression == nullptr)
    value = VecDot(w.data(), last.coefficients, k);
  const double t = se > 0 ? value / se : 0.0;
  const bool small = SmallSampleTest(ArgChoice(kSumFor), ArgSwitch(kSumSca));
  // The asymptotic form uses the square of t with one degree of freedom: t = 2.5 is tested as
  // 6.25.
  const double signif = small ? TTestSignificance(t, last.ndf) : ChiSquaredSignificance(t * t, 1.0);

  if (ArgSwitch(kSumPri)) {
    if (const char* title = ArgObject<const char>(kSumTit))
      OutputPrintf("\n%s\n", title);
    else if (expression != nullptr || given_value)
      OutputPrintf("\nSummary of Function of Coefficients\n");
    else
      OutputPrintf("\nSummary of Linear Combination of Coefficients\n");
    // With ALL every regressor is selected: they are listed when the
    // coefficients are regressors' at all.
    if (vec != nullptr || expression != nullptr || (all && !(last.kind & kRegKindRegressors)))
      OutputPrintf("\n");
    else
      PrintRegressorList(selected.pairs.data(), static_cast<int32_t>(selected.pairs.size()));
    const double shown[2] = {value, se};
    // One picture is chosen for both numbers, so the value and its standard error print in the
    // same format.
    const std::string picture = PickCommonNumberFormat(shown, nullptr, false, 2, 10);
    OutputPrintf("Value%16t%Y%36tt-Statistic%54t%12.5lg\n", picture, value, t);
    OutputPrintf("Standard Error  %Y%36tSignif Level%57t%9.7lf\n\n", picture, se, signif);
  }
  // The reserved values are set whether or not PRI is on. %VARLC holds the variance after scaling.
  SetReservedValue("%SUMLC", value);
  SetReservedValue("%VARLC", v);
  SetTestStatistic(t, signif);
}

// ---- EXCLUDE and TEST ---------------------------------------------------------------

void ExcludeInstruction() {
  const ResultsBlock& last = LastRegression();
  if (!(last.kind & kRegKindRegressors)) RaiseError(1401);
  const Selection s = ArgSwitch(kExcAll) ? SelectAll() : SelectByRegressors(OptionInt(kExcEnt));
  // The null values argument selects the zero hypothesis and its printed list of regressors.
  WaldTestOnSubset(s, last.covariance, last.coefficients, nullptr,
                   ReadWaldSettings(kExcPri, kExcTit, kExcSca, kExcFor));
}

void TestInstruction() {
  const ResultsBlock& last = LastRegression();
  if (last.kind == 0) RaiseError(1401);
  const int32_t k = last.nreg;
  Selection s;
  if (ArgSwitch(kTestAll)) {
    s = SelectAll();
  } else {
    // The coefficients are given by number, counted from 1. They are checked and shifted to
    // positions before last.regressors is indexed with them.
    int32_t n = 0;
    const auto* numbers = static_cast<const int32_t*>(ReadSupplementaryList(0x8000 | kTypeInteger, OptionInt(kTestEnt), &n, true));
    s.positions.resize(static_cast<size_t>(n));
    CoefficientNumbersToPositions(numbers, n, k, s.positions.data());
    for (int32_t p : s.positions) s.pairs.push_back(last.regressors[p]);
  }
  std::vector<double> values;
  if (const auto* vec = ArgObject<const ArrayDescriptor>(kTestVec)) {
    const auto* data = static_cast<const double*>(ArrayGetDataOfSize(vec, k, 1));
    // A coefficient without a hypothesised value is left out of the test.
    Selection kept;
    for (size_t i = 0; i < s.positions.size(); ++i) {
      // VEC holds one value for each of the k coefficients and is indexed by position, not by
      // place in the selection. With positions {0, 2}, it is elements 0 and 2 that are used.
      const double x = data[s.positions[i]];
      if (!IsValidValue(x)) continue;
      kept.positions.push_back(s.positions[i]);
      kept.pairs.push_back(s.pairs[i]);
      // Values grow in step with kept, so value i still belongs to selected coefficient i after
      // the missing ones are dropped.
      values.push_back(x);
    }
    s = kept;
  } else if (ArgSwitch(kTestZer)) {
    values.assign(s.positions.size(), 0.0);
  } else {
    const int32_t m = static_cast<int32_t>(s.positions.size());
    int32_t n = 0;
    // Read from the supplementary list in the order of the selection, exactly m values. This must
    // come after the coefficient list, because m depends on it.
    const auto* read = static_cast<const double*>(ReadSupplementaryList(0x8000 | kTypeReal, m, &n, false));
    values.assign(read, read + m);
  }
  const double* covariance = last.covariance;
  // A COV matrix must be k by k like the stored one, since it is indexed by the same positions.
  // The small-sample division by seesq applies to it too.
  if (const auto* cov = ArgObject<const ArrayDescriptor>(kTestCov))
    covariance = static_cast<const double*>(ArrayGetDataOfSize(cov, k, k));
  const double* coefficients = last.coefficients;
  if (const auto* coe = ArgObject<const ArrayDescriptor>(kTestCoe))
    coefficients = static_cast<const double*>(ArrayGetDataOfSize(coe, k, 1));
  // The added element keeps data() from being null for an empty selection, which WaldTestOnSubset
  // would take for the zero hypothesis. It reads only the first m values, so the extra one has no
  // effect on the test.
  values.push_back(0.0);  // never empty
  WaldTestOnSubset(s, covariance, coefficients, values.data(),
                   ReadWaldSettings(kTestPri, kTestTit, kTestSca, kTestFor));
}

constexpr ParamTemplateWord kSumTemplate[] = {TemplateWord(kParamPerEntry, kTypeReal), 0};
constexpr ParamTemplateWord kNoParameters[] = {0};

}  // namespace

void CoefficientNumbersToPositions(const int32_t* numbers, int32_t n, int32_t k, int32_t* out) {
  for (int32_t i = 0; i < n; ++i) {
    // With k = 5 the numbers 1 to 5 become 0 to 4, and 0 or 6 raises error 1411. The caller must
    // provide room for n results in out.
    if (numbers[i] < 1 || numbers[i] > k) RaiseError(1411, numbers[i], k);
    out[i] = numbers[i] - 1;
  }
}

double WaldQuadraticForm(double* A, const double* d, int32_t m, int32_t* rank) {
  // A is inverted in place, so its original entries are copied first for the factorization to
  // refer to. On return A holds the inverse, and the caller's matrix is gone.
  std::vector<double> reference(A, A + PackedSize(m));
  *rank = PackedCholeskyInvert(A, m, 2, nullptr, reference.data());
  // This is d'A^-1 d. For m = 2 with a diagonal A of 4 and 1 and d = (2, 3), it is 4/4 + 9/1 = 10.
  return PackedQuadForm(A, d, m);
}

// All three instructions register this one builder, and each run assigns all three lists afresh.
// FOR defaults to 0, which lets SmallSampleTest decide from SCALE and the last regression.
static void BuildCoefficientTestOptions() {
  g_sum_options = {OptSwitch("PRI", 1),
                   OptTyped("TIT", kTypeString),
                   OptSwitch("SCA", 1),
                   OptChoice("FOR", {"F", "CHI"}, 0),
                   OptTyped("ENT", kTypeInteger),
                   OptSwitch("ALL"),
                   OptTyped("VEC", tc::VectorReal),
                   OptTyped("VAL", kTypeReal)};
  g_exc_options = {OptSwitch("PRI", 1), OptTyped("TIT", kTypeString), OptSwitch("SCA", 1),
                   OptChoice("FOR", {"F", "CHI"}, 0), OptTyped("ENT", kTypeInteger), OptSwitch("ALL")};
  g_test_options = {OptSwitch("PRI", 1),
                    OptTyped("TIT", kTypeString),
                    OptSwitch("SCA", 1),
                    OptChoice("FOR", {"F", "CHI"}, 0),
                    OptTyped("COE", tc::VectorReal),
                    OptTyped("COV", tc::SymmetricReal),
                    OptTyped("ENT", kTypeInteger),
                    OptSwitch("ALL"),
                    OptTyped("VEC", tc::VectorReal),
                    OptSwitch("ZER")};
}

void RegisterCoefficientTestInstructions() {
  // Only SUMMARIZE declares a parameter, its per-entry expression; the other two take their input
  // from options and cards.
  RegisterInstruction(ins::SUM, kSumTemplate, &g_sum_options, SummarizeInstruction, BuildCoefficientTestOptions);
  RegisterInstruction(ins::EXC, kNoParameters, &g_exc_options, ExcludeInstruction, BuildCoefficientTestOptions);
  RegisterInstruction(ins::TES, kNoParameters, &g_test_options, TestInstruction, BuildCoefficientTestOptions);
}
