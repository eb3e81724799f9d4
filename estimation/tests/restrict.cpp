/*
 * Tests m linear restrictions R b = r on the stored last regression and, on request, computes the
 * estimates that satisfy them. RestrictionsInstruction is the common path: it takes R and r from
 * cards or arrays, forms A = R V R' and d = r - R b, and passes both to WaldQuadraticForm, whose
 * in-place inverse of A then feeds the restricted coefficients and covariance. These can fill
 * arrays, be printed, or replace the stored estimates. RestrictedRegression restores the last
 * regression after that replacement, so the order of the two steps matters.
 */
#include "estimation/tests/restrict.h"

#include <vector>

#include "core/workspace/arrays.h"
#include "core/workspace/equations.h"
#include "core/base/errors.h"
#include "core/lang/formulas.h"
#include "core/program/instable.h"
#include "core/program/progcodes.h"
#include "core/program/lagcards.h"
#include "core/base/missing.h"
#include "core/workspace/ranges.h"
#include "core/base/typecodes.h"
#include "estimation/linear/support.h"
#include "estimation/results/handlerargs.h"
#include "estimation/results/laststore.h"
#include "estimation/results/stdoutput.h"
#include "estimation/tests/cdf.h"
#include "estimation/tests/coeftests.h"
#include "instructions/shared/regressors.h"
#include "numerics/linalg/dense.h"

namespace {


OptionList g_restrict_options, g_mrestrict_options;
// Positions in the option lists: the order must match BuildRestrictionOptions entry for entry, or
// a switch would be read from its neighbour's slot.
enum { kPri, kTit, kSca, kFor, kCoe, kCov, kRep, kCre, kDef, kVcv, kFrm, kUnr, kVec };

// m restrictions on k coefficients: R (m x k, column-major) and r.
struct Restrictions {
  int32_t m = 0, k = 0;
  std::vector<double> R, r;
  // Column-major with stride m: for m = 2, At(1, 2) is element 1 + 2 * 2 = 5. The casts keep the
  // product out of 32-bit arithmetic.
  double& At(int32_t i, int32_t j) { return R[static_cast<size_t>(i) + static_cast<size_t>(j) * m]; }
};

// Starts from zeros, so a coefficient that no card names has weight 0 and a missing r means a test
// against 0. Error 1401 is raised when there is no last regression, 1502 when m is below 1.
Restrictions SetupRestrictions(int32_t m) {
  const ResultsBlock& last = LastRegression();
  if (last.kind == 0) RaiseError(1401);
  if (m < 1) RaiseError(1502, "The number of restrictions", m, "at least 1");
  Restrictions q;
  q.m = m;
  q.k = last.nreg;
  // The extra element keeps the storage non-empty even for k = 0.
  q.R.assign(static_cast<size_t>(m) * q.k + 1, 0.0);
  q.r.assign(static_cast<size_t>(m), 0.0);
  return q;
}

// Each restriction: a card of coefficient numbers, then a card of their
// weights and the value.
Restrictions ReadRestrictionCards(int32_t m) {
  Restrictions q = SetupRestrictions(m);
  for (int32_t i = 0; i < m; ++i) {
    int32_t n = 0;
    const auto* numbers = static_cast<const int32_t*>(ReadSupplementaryList(0x8000 | kTypeInteger, 0, &n, true));
    std::vector<int32_t> positions(static_cast<size_t>(n) + 1);
    // The numbers become 0-based positions in storage of their own before the second card is read,
    // so nothing later uses the first card's list.
    CoefficientNumbersToPositions(numbers, n, q.k, positions.data());
    int32_t read = 0;
    const auto* values = static_cast<const double*>(ReadSupplementaryList(0x8000 | kTypeReal, n + 1, &read, false));
    // The second card holds n weights and then the value. Numbers "2 3" with values "1 1 1" give
    // R(i,1) = R(i,2) = 1 and r(i) = 1, that is, b2 + b3 = 1. A number repeated on the card keeps
    // its last weight; the weights are not added.
    for (int32_t j = 0; j < n; ++j) q.At(i, positions[static_cast<size_t>(j)]) = values[j];
    q.r[static_cast<size_t>(i)] = values[n];
  }
  return q;
}

// R is required and must be m x k. It is copied as one block, so its elements have to lie column
// by column as At reads them. Without the third argument r keeps the zeros from SetupRestrictions.
Restrictions ReadRestrictionArrays(int32_t m) {
  if (!ArgGiven(2)) RaiseError(403, "MRESTRICT", "R Matrix");
  Restrictions q = SetupRestrictions(m);
  const auto* R = static_cast<const double*>(
      ArrayGetDataOfSize(static_cast<const ArrayDescriptor*>(Slot(2).value.p), m, q.k));
  VecCopy(R, q.R.data(), m * q.k);
  if (ArgGiven(3))
    VecCopy(static_cast<const double*>(ArrayGetDataOfSize(static_cast<const ArrayDescriptor*>(Slot(3).value.p), m, 1)),
            q.r.data(), m);
  return q;
}

// The array dimensioned and filled, or temporary storage when it is not
// given or UNR is set.
double* Target(int option, int32_t k, bool square, std::vector<double>* scratch) {
  // The caller sizes scratch for the result and keeps it alive as long as the pointer is used. For
  // the square case the caller writes PackedSize(k) elements, the packed triangle of a symmetric
  // array.
  auto* array = ArgObject<ArrayDescriptor>(option);
  if (array == nullptr || ArgSwitch(kUnr)) return scratch->data();
  return static_cast<double*>(DimensionArray(array, k, square ? k : 1, nullptr));
}

// The fit under the restrictions becomes the last regression, with the
// standard output.
void RestrictedRegression(int32_t rank, bool small, SeriesRecord* residual_series, SeriesRecord* coefficient_series) {
  ResultsBlock block;
  RestoreLastRegression(&block);
  // A restricted least-squares fit keeps the fit statistics of the free one.
  block.hasFitStatistics = LastRegression().hasFitStatistics;
  // Taken before UNR can change nreg. The new adjustment below makes nreg + rankAdjustment equal
  // to e - rank: with 5 regressors, no earlier adjustment and rank 2, e is 5, the adjustment
  // becomes -2 and 3 free coefficients remain, whatever nreg is after unravelling.
  const int32_t e = block.nreg + block.rankAdjustment;
  // This comes before the data are attached and the residuals computed, because both work with the
  // regressor list as it stands then.
  if (ArgSwitch(kUnr)) {
    UnravelEncodedRegressors(&block, 0);
    MakeRegressorLabels(block.regressors, block.nreg, block.labels);
  }
  AttachRegressionData(&block);
  block.statisticForm = small ? kFormSmallSample : kFormAsymptotic;
  EntryValues residuals = AllocEntryValues(block.range.first, block.range.last);
  ComputeResiduals(residuals, block.dependentData, &block.regressorAccessor, block.coefficients, block.nreg,
                   block.regressorRow, &block.range);
  block.rankAdjustment = e - block.nreg - rank;
  // A concentrated variance counts as one more free parameter: 3 free coefficients give nfree = 4.
  block.nfree = block.nreg + block.rankAdjustment + (block.varianceConcentrated ? 1 : 0);
  // Set to missing rather than carried over from the restored block.
  block.logLikelihood = MissingValue;
  PrintMethodHeader(&block, ArgSwitch(kPri), "Linear Model", "Restricted Regression");
  PrintRegressionStatistics(&block, residuals, block.dependentData,
                            kStatDependent | kStatObservations | kStatSums | kStatFit | kStatDurbinWatson);
  PrintTableAndPublish(&block, ArgSwitch(kVcv));
  FitOutputs outputs;
  outputs.equation = ArgObject<EquationRecord>(kDef);
  outputs.formula = ArgObject<FormulaRecord>(kFrm);
  outputs.residuals = residual_series;
  outputs.coefficients = coefficient_series;
  StoreFitOutputs(&block, residuals, outputs);
}

void RestrictionsInstruction(bool matrix) {
  const char* name = matrix ? "MRESTRICT" : "RESTRICT";
  if (!ArgGiven(1)) RaiseError(403, name, "restrictions");
  const int32_t m = Slot(1).value.i;
  Restrictions q = matrix ? ReadRestrictionArrays(m) : ReadRestrictionCards(m);
  const ResultsBlock& last = LastRegression();
  const int32_t k = q.k;
  // V and b point into the stored regression itself, so whatever is derived from them must be
  // finished before ReplaceLastRegressionEstimates is called.
  const double* V = last.covariance;
  const double* b = last.coefficients;

  // A = R V R', d = r - R b.
  std::vector<double> VR(static_cast<size_t>(k) * m + 1), A(static_cast<size_t>(PackedSize(m)) + 1),
      d(static_cast<size_t>(m)), work(static_cast<size_t>(k) + 1);
  std::vector<double> row(static_cast<size_t>(k) + 1);
  for (int32_t i = 0; i < m; ++i) {
    // Row i of R is scattered through the column-major storage; the products need it contiguous.
    for (int32_t j = 0; j < k; ++j) row[static_cast<size_t>(j)] = q.At(i, j);
    // Column i of VR becomes V times row i of R. It serves A here and the restricted coefficients
    // and covariance later.
    PackedSymTimesVector(V, row.data(), VR.data() + static_cast<size_t>(i) * k, k);
    d[static_cast<size_t>(i)] = q.r[static_cast<size_t>(i)] - VecDot(row.data(), b, k);
  }
  // A is symmetric, so just the elements with j <= i are computed and stored packed.
  for (int32_t i = 0; i < m; ++i)
    for (int32_t j = 0; j <= i; ++j) {
      double s = 0.0;
      for (int32_t c = 0; c < k; ++c) s += q.At(i, c) * VR[static_cast<size_t>(c) + static_cast<size_t>(j) * k];
      A[PackedIndex(i, j)] = s;
    }
  int32_t rank = 0;
  const double Q = WaldQuadraticForm(A.data(), d.data(), m, &rank);  // A now holds A^-1

  // The restricted estimates: b* = b + V R' A^-1 d, V* = V - V R' A^-1 R V.
  const bool create = ArgSwitch(kCre), replace = ArgSwitch(kRep);
  // PRI counts here only when it is given as well as on, so printing the test alone does not cause
  // the restricted estimates to be computed.
  const bool print_given = OptionGiven(kPri) && ArgSwitch(kPri);
  const bool want_coefficients = create || replace || OptionGiven(kCov) || OptionGiven(kCoe) || ArgSwitch(kVec) ||
                                 print_given;
  // Later uses stay within these two conditions: CRE and REP imply both results and a given PRI
  // implies the coefficients, so neither pointer is passed on while still null.
  const bool want_covariance = create || replace || OptionGiven(kCov);
  std::vector<double> coefficient_scratch(static_cast<size_t>(k) + 1),
      covariance_scratch(static_cast<size_t>(PackedSize(k)) + 1);
  double* restricted = nullptr;
  double* restricted_covariance = nullptr;
  if (want_coefficients) {
    std::vector<double> Ad(static_cast<size_t>(m));
    PackedSymTimesVector(A.data(), d.data(), Ad.data(), m);
    restricted = Target(kCoe, k, false, &coefficient_scratch);
    // Example: b = (0.7, 0.5), V = diag(0.04, 0.01) and b1 + b2 = 1 give d = -0.2, A = 0.05 and Q
    // = 0.04 / 0.05 = 0.8. Then A^-1 d = -4 and b* = (0.7 - 0.16, 0.5 - 0.04) = (0.54, 0.46),
    // which sums to 1.
    for (int32_t j = 0; j < k; ++j) {
      double s = b[j];
      for (int32_t i = 0; i < m; ++i) s += VR[static_cast<size_t>(j) + static_cast<size_t>(i) * k] * Ad[static_cast<size_t>(i)];
      restricted[j] = s;
    }
  }
  if (want_covariance) {
    restricted_covariance = Target(kCov, k, true, &covariance_scratch);
    std::vector<double> correction(static_cast<size_t>(PackedSize(k)) + 1);
    // In the same example A^-1 = 20, so the variances become 0.04 - 0.032 = 0.008 and 0.01 - 0.002
    // = 0.008 with covariance -0.008: the restricted sum has variance 0.
    PackedCongruence(A.data(), VR.data(), correction.data(), work.data(), m, k);  // (VR') A^-1 (VR')'
    const int64_t size = PackedSize(k);
    for (int64_t i = 0; i < size; ++i) restricted_covariance[i] = V[i] - correction[static_cast<size_t>(i)];
  }
  // CRE stores the estimates as REP does, since RestrictedRegression takes its coefficients from
  // the last regression.
  if (create || replace) ReplaceLastRegressionEstimates(restricted, restricted_covariance);

  WaldTestResult test;
  test.title = ArgObject<const char>(kTit);
  test.statistic = Q;
  // The t form carries the sign of R b - r.
  test.sign = m == 1 && d[0] > 0 ? -1.0 : 1.0;
  test.restrictions = m;
  test.rank = rank;
  test.form = ArgChoice(kFor);
  test.scale = ArgSwitch(kSca);
  test.print = ArgSwitch(kPri);
  const bool small = SmallSampleTest(test.form, test.scale);
  PrintTestStatistics(test);

  // Without CRE a given PRI shows the coefficients alone. Their covariance may not have been
  // computed at this point, so the table is asked for no statistics.
  if (!create && print_given && (LastRegression().kind & kRegKindRegressors)) {
    ResultsBlock shown;
    RestoreLastRegression(&shown);
    PrintMethodHeader(&shown, true, "Linear Model", "Restricted Regression");
    PrintRegressionStatistics(&shown, EntryValues{}, EntryValues{}, kStatDependent);
    CoefficientTableRequest request;
    FillCoefficientTableRequest(&shown, &request);
    request.coefficients = restricted;
    request.withStatistics = 0;
    PrintCoefficientTable(request);
  }
  // The residual and coefficient series follow the count directly in RESTRICT; in MRESTRICT the R
  // and r arrays sit between them, which shifts the series from 2 and 3 to 4 and 5.
  if (create && (LastRegression().kind & kRegKindLeastSquares))
    RestrictedRegression(rank, small, ArgSeries(matrix ? 4 : 2), ArgSeries(matrix ? 5 : 3));
}

void RestrictInstruction() { RestrictionsInstruction(false); }
void MrestrictInstruction() { RestrictionsInstruction(true); }

// The entries are in argument order, numbered from 1 by ArgGiven, Slot and ArgSeries; the 0 ends
// the list.
constexpr ParamTemplateWord kRestrictTemplate[] = {TemplateWord(kParamValue, kTypeInteger),
                                                   TemplateWord(kParamSeries, tc::SeriesReal),
                                                   TemplateWord(kParamSeries, tc::SeriesReal), 0};
constexpr ParamTemplateWord kMrestrictTemplate[] = {
    TemplateWord(kParamValue, kTypeInteger), TemplateWord(kParamValue, tc::RectangularReal),
    TemplateWord(kParamValue, tc::VectorReal),  TemplateWord(kParamSeries, tc::SeriesReal),
    TemplateWord(kParamSeries, tc::SeriesReal), 0};

}  // namespace

static void BuildRestrictionOptions() {
  g_restrict_options = {OptSwitch("PRI", 1),
               OptTyped("TIT", kTypeString),
               OptSwitch("SCA", 1),
               OptChoice("FOR", {"F", "CHI"}, 0),
               OptTyped("COE", TemplateWord(kParamSetVariable, tc::VectorReal)),
               OptTyped("COV", TemplateWord(kParamSetVariable, tc::SymmetricReal)),
               OptSwitch("REP"),
               OptSwitch("CRE"),
               OptTyped("DEF", TemplateWord(kParamSetVariable, kTypeEquation)),
               OptSwitch("VCV"),
               OptTyped("FRM", TemplateWord(kParamSetVariable, tc::FrmlReal)),
               OptSwitch("UNR"),
               OptSwitch("VEC")};
  // Each instruction has its own copy of the list, although both are built from one definition.
  g_mrestrict_options = g_restrict_options;
}

void RegisterRestrictionInstructions() {
  RegisterInstruction(ins::RES, kRestrictTemplate, &g_restrict_options, RestrictInstruction, BuildRestrictionOptions);
  RegisterInstruction(ins::MRE, kMrestrictTemplate, &g_mrestrict_options, MrestrictInstruction, BuildRestrictionOptions);
}
