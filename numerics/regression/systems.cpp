/*
 * Estimates systems of n equations from rows fetched entry by entry through the accessors of a
 * SystemWork and a RegressionWork. The usual path is allocation, accessor set-up,
 * SystemResidualCovariance, SystemWeightInverse, then either the stacked moments u_j z_l with
 * their objective and quadratic forms, or the GLS equations in X_t, and last a sandwich
 * covariance. Fetches overwrite the shared buffers u, X and the instrument row, so a row must be
 * used or copied before the next fetch. The field used holds the count of whichever routine set it
 * last, and the likelihood and the offset correction read it from there.
 */
#include "numerics/regression/systems.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "core/base/errors.h"
#include "core/base/mem.h"
#include "core/base/missing.h"
#include "core/base/pump.h"
#include "core/workspace/ranges.h"
#include "core/workspace/series.h"
#include "numerics/linalg/dense.h"
#include "numerics/special/distributions.h"
#include "numerics/linalg/factor.h"
#include "numerics/regression/momentrows.h"
#include "numerics/regression/robustcov.h"

namespace {

// Start of row i in a packed lower triangle stored by rows, so element (i, j) with j <= i sits at
// Row0(i) + j; (2, 1) is at 3 + 1 = 4.
inline int64_t Row0(int64_t i) { return i * (i + 1) / 2; }

// Instruments into work->row and residuals into sys->u; false unless both
// accessors accept the entry.
bool FetchPair(SystemWork* sys, RegressionWork* work, int32_t t) {
  // The second fetch is not made when the first rejects, so after a false return sys->u may still
  // hold an earlier entry.
  return RowAccessorFetch(&work->accessor, t, work->row) && RowAccessorFetch(&sys->residualAccessor, t, sys->u);
}

// u_j z_l, equation outer, instrument inner, masked positions left out.
void StackRow(const SystemWork* sys, const RegressionWork* work, double* out) {
  const uint8_t* mask = work->coefficientMask;
  // idx runs over all n * q positions and pos over the kept ones only. With n = q = 2 and mask
  // 1,0,1,1 the row is u0 z0, u1 z0, u1 z1, and work->order must be 3.
  int32_t pos = 0, idx = 0;
  for (int64_t j = 0; j < sys->n; ++j)
    for (int64_t l = 0; l < work->n; ++l, ++idx)
      if (mask == nullptr || mask[idx] != 0) out[pos++] = sys->u[j] * work->row[l];
}

// The stacked moment rows of the range, less the offset and (with the flag)
// the centre.
void FormStackedRows(MomentRowTable* sr, SystemWork* sys, RegressionWork* work, int flags, const EntryRange* range) {
  const int32_t b = work->order;
  sr->Reset(range, b);
  // The flag alone does not centre: the work must also have a centre vector, which
  // SystemMomentMean has to fill before this runs.
  const bool centre = (flags & kRobustCentre) != 0 && work->centre != nullptr;
  for (int64_t t = range->first; t <= range->last; ++t) {
    // A rejected entry keeps its place in the table but is not marked accepted, so lags can still
    // be found by entry number.
    if (!FetchPair(sys, work, t)) continue;
    sr->accepted[t - range->first] = 1;
    double* g = sr->Row(t);
    StackRow(sys, work, g);
    if (work->offset != nullptr) VecSub(g, work->offset, g, b);
    // The centre is a mean from which the offset is already taken, so both subtractions are needed
    // to bring the rows to mean zero.
    if (centre) VecSub(g, work->centre, g, b);
  }
}

}  // namespace

// ---- The record --------------------------------------------------------------

EntryValues* SystemWorkAlloc(SystemWork* sys) {
  // Sizes come from n and k, which must be set first. The identity weights let the GLS and
  // residual sums run unweighted before any covariance has been estimated.
  const int32_t n = sys->n, k = sys->k;
  const int64_t nk = static_cast<int64_t>(n) * k;
  sys->sigma = TempZeroedDoubles(PackedSize(n));
  sys->W = TempZeroedDoubles(PackedSize(n));
  PackedIdentity(sys->sigma, n);
  PackedIdentity(sys->W, n);
  sys->fixedCovariance = nullptr;
  sys->block = TempZeroedDoubles(static_cast<int64_t>(n) * n);
  sys->residualSeries = TempEmptyViews(n);
  sys->u = TempZeroedDoubles(n);
  sys->work = TempZeroedDoubles(n);
  sys->regressorSeries = TempEmptyViews(nk);
  sys->X = TempZeroedDoubles(nk);
  sys->Xwork = TempZeroedDoubles(nk);
  sys->residualAccessor = RowAccessor{};
  sys->regressorAccessor = RowAccessor{};
  sys->used = 0;
  return sys->regressorSeries;
}

// Must follow SystemWorkAlloc, which creates the view arrays and resets both accessors. The
// range's mask has to live as long as the accessors are used.
void SystemWorkInitAccessors(SystemWork* sys, const EntryRange* range) {
  RowAccessorInitSeries(&sys->residualAccessor, sys->n, sys->residualSeries, range);
  RowAccessorInitSeries(&sys->regressorAccessor, sys->n * sys->k, sys->regressorSeries, range);
}

// The order is the number of kept stacked positions, n * q without a coefficient mask, and it must
// be final here because it sizes nearly every block.
void SystemRegressionWorkAlloc(SystemWork* sys, RegressionWork* work) {
  const int64_t b = work->order, k = sys->k, n = work->n;
  work->P = TempZeroedDoubles(PackedSize(static_cast<int32_t>(b)));
  work->A = TempZeroedDoubles(b * k);
  work->B = TempZeroedDoubles(b * k);
  work->g = TempZeroedDoubles(b);
  work->work = TempZeroedDoubles(b);
  work->C = TempZeroedDoubles(b * k);
  work->D = TempZeroedDoubles(b);
  work->S = TempZeroedDoubles(PackedSize(static_cast<int32_t>(b)));
  work->Swork = TempZeroedDoubles(PackedSize(static_cast<int32_t>(b)));
  work->lagBlock = TempZeroedDoubles(n * n);
  work->offset = nullptr;
  work->centre = nullptr;
}

// ---- Covariances, weights and likelihood ---------------------------------------

int32_t SystemResidualCovariance(SystemWork* sys, const EntryRange* range) {
  // Only the residual accessor decides which entries count, so T can exceed the count of routines
  // that also need instruments or regressors.
  sys->used = McovAccumulate(sys->sigma, nullptr, &sys->residualAccessor, sys->n, sys->u, range, kMcovDivide);
  return sys->used;
}

void SystemWeightInverse(SystemWork* sys) {
  // The inversion works in place on a copy, so sigma stays available for the likelihood and the
  // sandwich.
  std::memcpy(sys->W, sys->sigma, static_cast<size_t>(PackedSize(sys->n)) * sizeof(double));
  const int32_t rank = PackedCholeskyInvert(sys->W, sys->n, 2, nullptr, nullptr);
  if (rank < sys->n) RaiseError(1412, GetFirstZeroPivot());
}

// Reads sigma and used as a pair, so SystemResidualCovariance must be the last routine to have set
// used; a moment or GLS pass in between may leave a different count.
double SystemLogLikelihood(SystemWork* sys) {
  const int64_t size = PackedSize(sys->n);
  if (sys->fixedCovariance != nullptr) {
    std::vector<double> fixed(sys->fixedCovariance, sys->fixedCovariance + size);
    return MvNormalLogDensityCrossProduct(fixed.data(), sys->sigma, sys->n, sys->used);
  }
  // Works on a copy, so sigma is unchanged whatever the density routine does with its buffer.
  std::vector<double> sigma(sys->sigma, sys->sigma + size);
  return MvNormalConcentratedLogLik(sigma.data(), sys->n, sys->used);
}

// ---- Moments and objectives -------------------------------------------------------

void SystemMomentVector(SystemWork* sys, RegressionWork* work, const EntryRange* range) {
  const int32_t b = work->order;
  // g is a plain sum, neither averaged nor reduced by the offset; SystemObjectiveFromMoments takes
  // the offset off later, using the count recorded here.
  VecZero(work->g, b);
  std::vector<double> g(b);
  int32_t count = 0;
  for (int64_t t = range->first; t <= range->last; ++t) {
    if (!FetchPair(sys, work, t)) continue;
    StackRow(sys, work, g.data());
    VecAxpy(work->g, g.data(), b, 1.0);
    ++count;
  }
  sys->used = count;
}

double SystemObjectiveFromMoments(SystemWork* sys, RegressionWork* work) {
  const int32_t b = work->order, count = work->n, n = sys->n;
  if (sys->weighting) {
    // g'(W (x) XX) g in blocks; every position is present.
    std::vector<double> xxg(static_cast<size_t>(n) * count);
    // Forms XX g_i for each equation's block, after which the form is the sum of W_ij g_i' XX g_j.
    // The full matrix of order n * q is never built.
    for (int64_t i = 0; i < n; ++i) PackedSymTimesVector(work->crossProducts, work->g + static_cast<int64_t>(i) * count,
                                                         &xxg[static_cast<size_t>(i) * count], count);
    return SystemBlockQuadForm(sys->W, work->g, xxg.data(), n, count);
  }
  // g sums used rows, so the offset comes off that many times: 50 entries and an offset of 0.1
  // take off 5. This changes g in place, so g must be summed afresh before another call.
  if (work->offset != nullptr) VecAxpy(work->g, work->offset, b, -static_cast<double>(sys->used));
  return PackedQuadForm(work->P, work->g, b);
}

double SystemObjectiveValue(SystemWork* sys, RegressionWork* work, const EntryRange* range) {
  SystemMomentVector(sys, work, range);
  return SystemObjectiveFromMoments(sys, work);
}

void SystemApplyWeights(SystemWork* sys, RegressionWork* work) {
  // Fills all n * q positions, so P needs that order and no position may be masked out. Without
  // weighting P stays as the caller set it.
  if (sys->weighting) KroneckerPacked(sys->W, work->crossProducts, work->P, sys->n, work->n);
}

void SystemQuadraticForms(SystemWork* sys, RegressionWork* work, double* H, double* c) {
  const int32_t b = work->order, p = sys->k, n = sys->n, count = work->n;
  if (!sys->weighting) {
    // work->work is scratch for the congruence and is then reused for P g, from which c = A'(P g)
    // follows.
    PackedCongruence(work->P, work->A, H, work->work, b, p);
    PackedSymTimesVector(work->P, work->g, work->work, b);
    DenseRowsDotVector(work->A, work->work, c, b, p);
    return;
  }
  // XX applied to every block of every column of A, and of g.
  auto apply = [&](const double* v, double* out) {
    for (int64_t i = 0; i < n; ++i)
      PackedSymTimesVector(work->crossProducts, v + static_cast<int64_t>(i) * count, out + static_cast<int64_t>(i) * count,
                           count);
  };
  std::vector<double> xxa(static_cast<size_t>(b) * p), xxg(b);
  // Each column of A is multiplied by XX once, block by block, and the result serves every pair
  // (a, e) below, leaving only the weighting by W to the block form.
  for (int64_t a = 0; a < p; ++a) apply(work->A + static_cast<int64_t>(a) * b, &xxa[static_cast<size_t>(a) * b]);
  apply(work->g, xxg.data());
  for (int64_t a = 0; a < p; ++a) {
    const double* Aa = work->A + static_cast<int64_t>(a) * b;
    // Only e <= a is formed, since H is symmetric and packed.
    for (int64_t e = 0; e <= a; ++e) H[Row0(a) + e] = SystemBlockQuadForm(sys->W, Aa, &xxa[static_cast<size_t>(e) * b], n, count);
    c[a] = SystemBlockQuadForm(sys->W, Aa, xxg.data(), n, count);
  }
}

void SystemSandwichCovariance(SystemWork* sys, RegressionWork* work, const EntryRange* range, const double* Q,
                              double* out) {
  const int32_t b = work->order, m = work->m, n = sys->n, count = work->n;
  // Flags 0 leave the stacked rows uncentred even when the work has a centre vector.
  SystemCovarianceDispatch(work->S, sys, work, 0, range);
  if (sys->weighting) {
    std::vector<double> col(b);
    for (int64_t a = 0; a < m; ++a) {
      double* Ba = work->B + static_cast<int64_t>(a) * b;
      // Every new block of the column mixes all the old blocks, so the old column is saved before
      // it is overwritten. B stays multiplied by sigma afterwards and must be refilled before
      // another call.
      std::memcpy(col.data(), Ba, static_cast<size_t>(b) * sizeof(double));
      for (int64_t i = 0; i < n; ++i)
        for (int64_t l = 0; l < count; ++l) {
          double s = 0.0;
          for (int64_t j = 0; j < n; ++j) s += col[l + static_cast<int64_t>(j) * count] * sys->sigma[PackedIndex(j, i)];
          Ba[l + static_cast<int64_t>(i) * count] = s;
        }
    }
  }
  DenseTimesPacked(work->B, Q, work->C, b, m);
  PackedCongruence(work->S, work->C, out, work->work, b, m);
}

// Sum of u_t'W u_t, leaving used untouched. When W is the inverse of sigma from the same T entries
// and there is no variance series, the sum is n T: 2 equations and 50 entries give 100.
double SystemWeightedResidualSum(SystemWork* sys, const EntryRange* range) {
  double s = 0.0;
  for (int64_t t = range->first; t <= range->last; ++t) {
    if (!RowAccessorFetch(&sys->residualAccessor, t, sys->u)) continue;
    s += PackedQuadForm(sys->W, sys->u, sys->n);
  }
  return s;
}

namespace {
// u_t and X_t; false unless both accessors accept the entry.
bool FetchResidualsAndRegressors(SystemWork* sys, int32_t t) {
  return RowAccessorFetch(&sys->residualAccessor, t, sys->u) && RowAccessorFetch(&sys->regressorAccessor, t, sys->X);
}
}  // namespace

int32_t SystemGlsNormalEquations(SystemWork* sys, const EntryRange* range, double* H, double* c) {
  const int32_t n = sys->n, k = sys->k;
  VecZero(H, static_cast<int32_t>(PackedSize(k)));
  VecZero(c, k);
  int32_t count = 0;
  for (int64_t t = range->first; t <= range->last; ++t) {
    if (!FetchResidualsAndRegressors(sys, t)) continue;
    // W X and W u are formed once per entry, so each element of H and c needs just a dot product
    // over the n equations.
    PackedSymTimesDense(sys->W, sys->X, sys->Xwork, n, k);  // W X
    PackedSymTimesVector(sys->W, sys->u, sys->work, n);     // W u
    for (int64_t a = 0; a < k; ++a) {
      const double* xa = sys->X + static_cast<int64_t>(a) * n;
      for (int64_t e = 0; e <= a; ++e) H[Row0(a) + e] += VecDot(xa, sys->Xwork + static_cast<int64_t>(e) * n, n);
      c[a] += VecDot(xa, sys->work, n);
    }
    ++count;
  }
  sys->used = count;
  return count;
}

// Lets the single-equation robust routines treat X_t'W u_t as an ordinary row of k values. The
// fetch overwrites the system's u, X and work, and false passes the rejection on to the accessor.
bool SystemGlsMomentRow(int32_t entry, double* row, int32_t count, void* system) {
  SystemWork* sys = static_cast<SystemWork*>(system);
  if (!FetchResidualsAndRegressors(sys, entry)) return false;
  PackedSymTimesVector(sys->W, sys->u, sys->work, sys->n);
  DenseRowsDotVector(sys->X, sys->work, row, sys->n, count);
  return true;
}

void SystemRobustSandwich(SystemWork* sys, CovarianceSettings* settings, const EntryRange* range, const double* B,
                          double* out) {
  const int32_t k = sys->k;
  RegressionWork rw;
  RegressionWorkInit(&rw, k, k);
  // The accessor has no element function; the row function fills the whole row. The mask test runs
  // on its own as well, so masked entries are rejected by the skip test.
  rw.accessor = RowAccessor{};
  rw.accessor.count = k;
  rw.accessor.rowFunction = SystemGlsMomentRow;
  rw.accessor.rowData = sys;
  if (range->mask) {
    rw.accessor.skip = RowAccessorMaskTest;
    rw.accessor.skipData = &range->mask;
  }
  rw.settings = settings;
  // The cross product goes into the local work's S, so the caller's own regression work is not
  // touched.
  WeightedCrossProductDispatch(rw.S, nullptr, &rw, 0, range);
  const int64_t size = PackedSize(k);
  std::vector<double> b(B, B + size);
  PackedSandwich(rw.S, b.data(), out, k);
}

// ---- Robust cross products of the stacked moments ------------------------------------

int32_t SystemCovarianceDispatch(double* out, SystemWork* sys, RegressionWork* work, int flags,
                                 const EntryRange* range) {
  switch (work->settings->kind) {
    case kCovLagWindow:
      return SystemLagWindowCrossProduct(out, sys, work, flags, range);
    case kCovResidualAutocov:
      return SystemResidualAutocovCrossProduct(out, sys, work, flags, range);
    case kCovCluster:
      return SystemClusterCrossProduct(out, sys, work, flags, range);
    default:
      // This case uses neither range nor flags: it reads sigma and the instrument cross products
      // as they stand, so both must be current. It returns 0 and leaves used alone.
      return SystemCrossProductsMasked(out, sys, work);
  }
}

int32_t SystemLagWindowCrossProduct(double* out, SystemWork* sys, RegressionWork* work, int flags,
                                    const EntryRange* range) {
  const CovarianceSettings* s = work->settings;
  const int32_t b = work->order, L = s->lags;
  // The mean must be ready before the rows are formed, because FormStackedRows subtracts it when
  // the flag asks for centring.
  if (work->centre != nullptr) SystemMomentMean(sys, work, range);
  const int64_t size = BeginRobustForm(out, b, true);
  MomentRowTable sr;
  FormStackedRows(&sr, sys, work, flags, range);
  std::vector<double> h(b);
  int32_t count = 0;
  for (int64_t t = range->first; t <= range->last; ++t) {
    if (!sr.Accepted(t)) continue;
    const double* g = sr.At(t);
    PackedAddOuterProduct(out, g, b);
    ++count;
    // Lags stop at the start of the range: with first = 10, t = 12 and L = 4, only lags 1 and 2
    // are tried.
    const auto kmax = static_cast<int32_t>(std::min<int64_t>(L, t - range->first));
    for (int64_t k = 1; k <= kmax; ++k) {
      // Once a lag leaves the individual every longer one does too, so the search ends; a merely
      // rejected entry below drops just that one pair.
      if (!LagStaysInIndividual(t, k)) break;
      if (!sr.Accepted(t - k)) continue;
      // Lag 0 sits at index L of the weights, so with L = 3 lag 1 reads index 4. Without weights
      // each lag counts fully.
      const double wk = (L > 0 && s->weights != nullptr) ? s->weights[L + k] : 1.0;
      const double* hk = sr.At(t - k);
      for (int64_t i = 0; i < b; ++i) h[i] = hk[i] * wk;
      for (int64_t l = 0; l < b; ++l) {
        double* o = out + Row0(l);
        // Each pair is met once, from its later entry, so both the product and its transpose are
        // added here to keep the form symmetric.
        for (int64_t m = 0; m <= l; ++m) o[m] += h[l] * g[m] + g[l] * h[m];
      }
    }
  }
  DivideByCount(out, size, count, flags);
  sys->used = count;
  return count;
}

// Sums residual and instrument products separately at each lag and joins them by a Kronecker
// product, instead of summing products of stacked rows. It covers all n * q positions, so
// coefficient mask, offset and centre play no part and out needs that packed order.
int32_t SystemResidualAutocovCrossProduct(double* out, SystemWork* sys, RegressionWork* work, int flags,
                                          const EntryRange* range) {
  const CovarianceSettings* s = work->settings;
  const int32_t n = sys->n, q = work->n, L = s->lags;
  const int64_t size = BeginRobustForm(out, n * q, true);
  // Instrument and residual rows of the range, fetched once.
  const int32_t len = range->last >= range->first ? range->last - range->first + 1 : 0;
  std::vector<double> z(static_cast<size_t>(len) * q), u(static_cast<size_t>(len) * n);
  std::vector<uint8_t> ok(len, 0);
  for (int64_t t = range->first; t <= range->last; ++t) {
    const size_t i = t - range->first;
    if (!FetchPair(sys, work, t)) continue;
    ok[i] = 1;
    std::memcpy(&z[i * q], work->row, q * sizeof(double));
    std::memcpy(&u[i * n], sys->u, n * sizeof(double));
  }
  std::vector<double> R(static_cast<size_t>(n) * n), Z(static_cast<size_t>(q) * q);
  int32_t count = 0;
  for (int64_t j = 0; j <= L; ++j) {
    std::fill(R.begin(), R.end(), 0.0);
    std::fill(Z.begin(), Z.end(), 0.0);
    for (int64_t k = range->first + j; k <= range->last; ++k) {
      // A pair that crosses individuals is skipped; later ones still count.
      if (j >= 1 && !LagStaysInIndividual(k, j)) continue;
      const size_t i = k - range->first, h = i - j;
      if (!ok[i] || !ok[h]) continue;
      // At lag 0 both sums are symmetric and stored packed in the front of the dense buffers; at
      // other lags they are full matrices. Each accepted entry pairs with itself once, so the
      // count is taken here.
      if (j == 0) {
        PackedAddOuterProduct(Z.data(), &z[i * q], q);
        PackedAddOuterProduct(R.data(), &u[i * n], n);
        ++count;
      } else {
        DenseAddOuterProduct(Z.data(), &z[i * q], &z[h * q], q, q);
        DenseAddOuterProduct(R.data(), &u[i * n], &u[h * n], n, n);
      }
    }
    if (j == 0) {
      // This assigns out while the later lags add to it, so lag 0 has to come first.
      KroneckerPacked(R.data(), Z.data(), out, n, q);
    } else {
      const double w = s->weights != nullptr ? s->weights[L + j] : 1.0;
      // Scaling one factor weights the whole product; scaling both would apply w squared.
      VecScale(R.data(), n * n, w);
      KroneckerAddSymmetrised(out, R.data(), Z.data(), n, q);
    }
  }
  if (count > 0) {
    // The product of two sums over T entries grows like T squared. Dividing by T leaves the scale
    // of a single sum, and the flag divides once more: for T = 100 the divisors are 100 and 10000.
    const double divisor = (flags & kRobustDivide) != 0 ? static_cast<double>(count) * count : count;
    VecScale(out, static_cast<int32_t>(size), 1.0 / divisor);
  }
  sys->used = count;
  return count;
}

int32_t SystemClusterCrossProduct(double* out, SystemWork* sys, RegressionWork* work, int flags,
                                  const EntryRange* range) {
  // The lambdas supply the system versions of the mean and of the row table, so the cluster form
  // receives stacked rows with the offset already taken off.
  sys->used = ClusterForm(
      out, work->order, work, flags, range, [&] { SystemMomentMean(sys, work, range); },
      [&](MomentRowTable* rows) { FormStackedRows(rows, sys, work, flags, range); });
  return sys->used;
}

int32_t SystemCrossProductsMasked(double* out, SystemWork* sys, RegressionWork* work) {
  const int32_t n = sys->n, q = work->n;
  const uint8_t* mask = work->coefficientMask;
  std::vector<int32_t> eq, in;  // (equation, instrument) of each kept position
  for (int64_t i = 0; i < n; ++i)
    for (int64_t l = 0; l < q; ++l)
      if (mask == nullptr || mask[static_cast<int64_t>(i) * q + l] != 0) {
        eq.push_back(i);
        in.push_back(l);
      }
  const int64_t b = static_cast<int64_t>(eq.size());
  // With n = q = 2 and mask 1,0,1,1, eq is 0,1,1 and in is 0,0,1, so element (2, 0) is sigma(1, 0)
  // times XX(1, 0).
  for (int64_t p = 0; p < b; ++p)
    for (int64_t r = 0; r <= p; ++r)
      out[Row0(p) + r] = sys->sigma[PackedIndex(eq[p], eq[r])] * work->crossProducts[PackedIndex(in[p], in[r])];
  return 0;
}

void SystemMomentMean(SystemWork* sys, RegressionWork* work, const EntryRange* range) {
  const int32_t b = work->order;
  double* centre = work->centre;
  VecZero(centre, b);
  std::vector<double> g(b);
  int32_t count = 0;
  for (int64_t t = range->first; t <= range->last; ++t) {
    if (!FetchPair(sys, work, t)) continue;
    StackRow(sys, work, g.data());
    VecAxpy(centre, g.data(), b, 1.0);
    // The offset comes off once per accepted entry, so after the division the centre is the mean
    // row less one offset. With no accepted entry the centre stays zero.
    if (work->offset != nullptr) VecSub(centre, work->offset, centre, b);
    ++count;
  }
  if (count > 0) VecScale(centre, b, 1.0 / count);
}

// ---- Block algebra ----------------------------------------------------------------

double SystemBlockQuadForm(const double* S, const double* a, const double* b, int32_t n, int32_t k) {
  double s = 0.0;
  for (int64_t i = 0; i < n; ++i) {
    const double* ai = a + static_cast<int64_t>(i) * k;
    const double* bi = b + static_cast<int64_t>(i) * k;
    for (int64_t j = 0; j < i; ++j) {
      const double* aj = a + static_cast<int64_t>(j) * k;
      const double* bj = b + static_cast<int64_t>(j) * k;
      // Takes (i, j) and (j, i) together, as S stores one of them. With k = 1, S = (2, 1, 3), a =
      // (1, 2) and b = (4, 5) the sum is 8 + 13 + 30 = 51.
      s += S[Row0(i) + j] * (VecDot(ai, bj, k) + VecDot(aj, bi, k));
    }
    s += S[Row0(i) + i] * VecDot(ai, bi, k);
  }
  return s;
}

void KroneckerPacked(const double* S, const double* X, double* out, int32_t n, int32_t k) {
  const int64_t nk = static_cast<int64_t>(n) * k;
  for (int64_t a = 0; a < nk; ++a) {
    const int32_t i = static_cast<int32_t>(a / k), ka = static_cast<int32_t>(a % k);
    for (int64_t b = 0; b <= a; ++b) {
      const int32_t j = static_cast<int32_t>(b / k), lb = static_cast<int32_t>(b % k);
      // PackedIndex is needed because b <= a does not order the inner indices: with k = 3, a = 3
      // and b = 2 give ka = 0 and lb = 2.
      out[Row0(a) + b] = X[PackedIndex(ka, lb)] * S[PackedIndex(i, j)];
    }
  }
}

void KroneckerAddSymmetrised(double* out, const double* S, const double* X, int32_t n, int32_t k) {
  const int64_t nk = static_cast<int64_t>(n) * k;
  for (int64_t a = 0; a < nk; ++a) {
    const int64_t i = a / k, ka = a % k;
    for (int64_t b = 0; b <= a; ++b) {
      const int64_t j = b / k, lb = b % k;
      // Adds the Kronecker product and its transpose, as lagged products are not symmetric. Both
      // factors are transposed together, and a diagonal element receives its term twice, once for
      // the lag and once for the lead.
      out[Row0(a) + b] += X[ka + lb * k] * S[i + j * n] + X[lb + ka * k] * S[j + i * n];
    }
  }
}
