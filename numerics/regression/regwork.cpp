/*
 * Allocates the workspace shared by the estimators and carries out the matrix steps from raw
 * entries to coefficients, covariances and test statistics. The cross products A and the moment
 * vector g are summed over a range into the workspace, and the gradient and solution steps combine
 * them with P. Results stay there between calls: the sandwich step leaves C for the J statistic,
 * which also needs g, A and S still in place. Swork, work and lagBlock are scratch that several
 * functions overwrite.
 */
#include "numerics/regression/regwork.h"

#include <cstring>
#include <new>
#include <vector>

#include "core/base/mem.h"
#include "core/base/missing.h"
#include "core/workspace/ranges.h"
#include "numerics/linalg/dense.h"
#include "numerics/linalg/factor.h"
#include "numerics/regression/momentrows.h"
#include "numerics/special/qform.h"
#include "numerics/regression/robustcov.h"

namespace {

// A = sum z x' / v over the entries both accessors accept.
void FormA(const RowAccessor* second, int32_t m, double* row2, const EntryRange* range, RegressionWork* work) {
  CrossProductTwoAccessors(work->A, &work->accessor, work->n, work->row, second, m, row2, range);
}

}  // namespace

double* TempZeroedDoubles(int64_t count) {
  if (count < 1) count = 1;
  double* p = static_cast<double*>(MemAllocTemp(count, sizeof(double)));
  std::memset(p, 0, static_cast<size_t>(count) * sizeof(double));
  return p;
}

EntryValues* TempEmptyViews(int64_t count) {
  auto* v = static_cast<EntryValues*>(MemAllocTemp(count > 0 ? count : 1, sizeof(EntryValues)));
  for (int64_t i = 0; i < count; ++i) new (&v[i]) EntryValues{};
  return v;
}

void RegressionWorkInit(RegressionWork* work, int32_t n, int32_t m) {
  *work = RegressionWork{};
  work->n = n;
  work->m = m;
  work->series = TempEmptyViews(n);
  RowAccessorInitSeries(&work->accessor, n, work->series, nullptr);
  const int64_t nn = static_cast<int64_t>(n) * n, nm = static_cast<int64_t>(n) * m;
  work->row = TempZeroedDoubles(n);
  work->crossProducts = TempZeroedDoubles(PackedSize(n));
  work->lagBlock = TempZeroedDoubles(nn);
  work->row2 = TempZeroedDoubles(m);
  work->order = n;
  // P has no storage of its own: it shares the crossProducts block, so filling that block also
  // sets the criterion matrix until P is pointed elsewhere.
  work->P = work->crossProducts;
  work->A = TempZeroedDoubles(nm);
  work->B = TempZeroedDoubles(nm);
  work->g = TempZeroedDoubles(n);
  work->work = TempZeroedDoubles(n);
  work->C = TempZeroedDoubles(nm);
  work->D = TempZeroedDoubles(nm);
  work->S = TempZeroedDoubles(PackedSize(n));
  work->Swork = TempZeroedDoubles(PackedSize(n));
}

void CopyWeightMatrixToWork(RegressionWork* work, const double* W) {
  const int64_t size = PackedSize(work->m);
  work->weight = TempZeroedDoubles(size);
  if (size > 0) std::memcpy(work->weight, W, static_cast<size_t>(size) * sizeof(double));
}

void ResolveCovarianceKind(RegressionWork* work, bool flag, bool extra) {
  CovarianceSettings* s = work->settings;
  if (s == nullptr || s->kind != kCovUndecided) return;
  // The residual-autocovariance form multiplies summed row products by summed residual products
  // and forms no moment rows, so there is nothing to subtract an offset or a centre from; either
  // one leads to the lag-window form.
  s->kind = (work->offset == nullptr && work->centre == nullptr && !flag && !extra) ? kCovResidualAutocov
                                                                                    : kCovLagWindow;
}

int32_t RegressionWorkAccumulate(const EntryValues& y, const EntryRange* range, RegressionWork* work) {
  const int32_t count = CrossProductWithSeries(work->g, &work->accessor, work->n, work->row, range, y);
  // Subtracting once at the end equals taking the offset off each accepted moment: 50 entries and
  // an offset of 0.2 lower g by 10.
  if (work->offset != nullptr) VecAxpy(work->g, work->offset, work->n, -static_cast<double>(count));
  return count;
}

double RegressionQuadraticCriterion(const EntryValues& y, const EntryRange* range, RegressionWork* work) {
  RegressionWorkAccumulate(y, range, work);
  return PackedQuadForm(work->P, work->g, work->order);
}

bool RegressionCrossProductCallback(double* H, double* q, double* d, double* diagonal, const RowAccessor* second,
                                    const EntryValues& y, int32_t m, double* row2, const EntryRange* range,
                                    RegressionWork* work) {
  const int32_t n = work->order;
  FormA(second, m, row2, range, work);
  RegressionWorkAccumulate(y, range, work);
  PackedCongruence(work->P, work->A, H, work->work, n, m);
  // The diagonal has to be copied before the next call, which replaces H by its inverse.
  if (diagonal != nullptr) PackedDiagonal(H, diagonal, m);
  PackedCholeskyInvert(H, m, 2, nullptr, nullptr);
  // The congruence above used work->work as scratch; from here it holds P g until q is formed.
  PackedSymTimesVector(work->P, work->g, work->work, n);
  DenseRowsDotVector(work->A, work->work, q, n, m);
  PackedSymTimesVector(H, q, d, m);
  return true;
}

bool RegressionGradientCallback(double* out, const RowAccessor* second, const EntryValues& y, int32_t m, double* row2,
                                const EntryRange* range, RegressionWork* work) {
  const int32_t n = work->order;
  FormA(second, m, row2, range, work);
  RegressionWorkAccumulate(y, range, work);
  PackedSymTimesVector(work->P, work->g, work->work, n);
  DenseRowsDotVector(work->A, work->work, out, n, m);
  return true;
}

void RegressionSandwichCovariance(RegressionWork* work, const double* W, double* out) {
  const int32_t n = work->order, m = work->m;
  PackedSymTimesDense(work->P, work->A, work->B, n, m);
  DenseTimesPacked(work->B, W, work->C, n, m);
  PackedCongruence(work->S, work->C, out, work->work, n, m);
}

bool RegressionWorkStep(double* out, const EntryValues* residuals, const RowAccessor* second, const EntryRange* range,
                        RegressionWork* work) {
  WeightedCrossProductDispatch(work->S, residuals, work, 0, range);
  FormA(second, work->m, work->row2, range, work);
  RegressionSandwichCovariance(work, work->weight, out);
  return true;
}

bool RobustSandwichCallback(double* out, const EntryValues* residuals, const EntryRange* range, RegressionWork* work) {
  WeightedCrossProductDispatch(work->S, residuals, work, 0, range);
  // The weight copy is read as a matrix of order work->order, so that order must equal the m it
  // was copied with.
  PackedSandwich(work->S, work->weight, out, work->order);
  return true;
}

double ComputeJStatistic(RegressionWork* work) {
  const int32_t n = work->order, m = work->m;
  double* Cm = work->lagBlock;  // A (P A W)' - I, n x n
  DenseMatMulTransB(work->A, work->C, Cm, n, m, n);
  // When W is the inverse of A'P A, A W A'P is a projection of rank m, so the matrix left here has
  // rank n - m: 3 with n = 5 and m = 2.
  for (int32_t i = 0; i < n; ++i) Cm[i + static_cast<int64_t>(i) * n] -= 1.0;
  PackedCongruenceStrided(work->S, Cm, work->Swork, work->work, n, n);
  PackedCholeskyInvert(work->Swork, n, 4, nullptr, work->S);
  return PackedQuadForm(work->Swork, work->g, n);
}

double JStatisticSignificance(RegressionWork* work, double J) {
  const int32_t n = work->order, m = work->m;
  PackedSymTimesDense(work->P, work->A, work->B, n, m);
  double* T = work->Swork;
  PackedCongruenceStrided(work->weight, work->B, T, work->work, m, n);
  const int64_t size = PackedSize(n);
  for (int64_t a = 0; a < size; ++a) T[a] = work->P[a] - T[a];
  // The factor is taken on a copy because S must survive. With S = L L' and g = L e for standard
  // normal e, g'T g becomes e'(L'T L)e, the form whose distribution is evaluated.
  std::vector<double> L(work->S, work->S + size), Q(size);
  PackedCholeskyInvert(L.data(), n, 0, nullptr, nullptr);
  PackedLowerTransCongruence(L.data(), T, Q.data(), n);
  return 1.0 - QuadFormNormalCdf(Q.data(), n, J);
}

double MeanMomentChiSquare(RegressionWork* work) {
  const int32_t n = work->order;
  if (work->centre == nullptr) return MissingValue;
  // S is copied because the inversion works in place. The result is the squared length of L^-1 c:
  // with n = 1, S = 4 and c = 6 it is (0.5 x 6)^2 = 9, or 36 / 4.
  std::memcpy(work->Swork, work->S, static_cast<size_t>(PackedSize(n)) * sizeof(double));
  PackedCholeskyInvert(work->Swork, n, 1, nullptr, nullptr);
  PackedLowerTimesVector(work->Swork, work->centre, work->work, n);
  return VecDot(work->work, work->work, n);
}
