/*
 * Estimates systems of linear equations by GLS or instrumental variables and supplies their
 * residuals, robust covariances and J tests. AccumulateSystemMoments makes one pass over the data,
 * after which SystemGls builds and solves its normal equations from those cross products alone.
 * Residuals, score rows and moment rows go back to the entries through the accessor and the single
 * row buffer of the same SystemMoments, which SystemGls refers to but does not copy. The weights
 * in use are V_ when it is filled, otherwise the Kronecker product of W_ and G_. Solve stores W_
 * and P_, so it has to run before robust covariances and before any use of the Kronecker weights.
 */
#include "estimation/systems/systemsupport.h"

#include <algorithm>
#include <cmath>

#include "core/base/errors.h"
#include "core/base/missing.h"
#include "core/workspace/arrays.h"
#include "core/workspace/ranges.h"
#include "estimation/linear/support.h"
#include "instructions/equations/instruments.h"
#include "estimation/results/handlerargs.h"
#include "estimation/results/resultsblock.h"
#include "numerics/regression/robustcov.h"
#include "numerics/linalg/dense.h"
#include "numerics/linalg/factor.h"
#include "numerics/regression/momentrows.h"
#include "numerics/regression/regwork.h"

namespace {
// The spread acts as a variance, so the factor is one over its square root: a spread of 4 gives
// 0.5, and no spread gives 1.
double SpreadScale(const EntryRange* range, int32_t t) {
  return range->spread ? 1.0 / std::sqrt(ViewValueAt(range->spread, t)) : 1.0;
}
}  // namespace

std::vector<OptionEntry> SystemInstrumentOptions() {
  OptionList list = {OptSwitch("INS"), OptTyped("MAS", tc::RectangularReal), OptTyped("WMA", tc::SymmetricReal)};
  // The lag-window options sit in the middle, so the positions of ZUD and all that follow depend
  // on how many options this call returns.
  list += LagWindowOptions();
  list += {OptSwitch("ZUD"), OptSwitch("CEN"), OptSwitch("SEC"), OptTyped("SW", tc::SymmetricReal),
           OptTyped("SWO", TemplateWord(kParamSetVariable, tc::SymmetricReal))};
  return list;
}

const SeriesLagPair* RequiredInstruments(bool wanted, int32_t* m) {
  *m = 0;
  if (!wanted) return nullptr;
  const SeriesLagPair* pairs = CurrentInstruments(m);
  if (*m == 0) RaiseError(1408);
  return pairs;
}

// The order of pairs matters later: with instruments, SystemGls and InstrumentWeights take the
// first m of them as the instruments. The row buffer allocated here stays in use after the
// accumulation, as scratch for every later fetch.
SystemMoments AccumulateSystemMoments(const std::vector<SeriesLagPair>& pairs, const EntryRange* range) {
  SystemMoments s;
  s.p = static_cast<int32_t>(pairs.size());
  s.C = TempZeroedDoubles(PackedSize(s.p));
  s.views = TempEmptyViews(s.p);
  GetRegressorDataPointers(pairs.data(), s.p, s.views);
  RowAccessorInitSeries(&s.accessor, s.p, s.views, range);
  s.row = TempZeroedDoubles(s.p);
  s.count = McovAccumulate(s.C, nullptr, &s.accessor, s.p, s.row, range, 0);
  return s;
}

// A symmetric array is returned as its own data, without a copy, so the caller must not write
// through the result or expect it to outlive the array.
const double* SymmetricValues(const ArrayDescriptor* array, int32_t n) {
  if (array->rows != n || array->columns != n) RaiseError(605, n, n, array->rows, array->columns);
  if (array->shape == kShapeSymmetric) return static_cast<const double*>(array->data);
  // A full matrix: its lower triangle.
  int32_t rows = 0, columns = 0;
  const auto* full = static_cast<const double*>(ArrayGetData(array, &rows, &columns));
  double* packed = TempZeroedDoubles(PackedSize(n));
  // The full matrix is stored by columns, so element (i, j) is at j * n + i: for n = 3, row 2 of
  // column 0 is full[2]. The upper triangle is not read, so an asymmetric matrix passes without an
  // error.
  for (int32_t i = 0; i < n; ++i)
    for (int32_t j = 0; j <= i; ++j) packed[PackedIndex(i, j)] = full[static_cast<int64_t>(j) * n + i];
  return packed;
}

double* InstrumentWeights(const SystemMoments& moments, int32_t m, const ArrayDescriptor* given) {
  double* G = TempZeroedDoubles(PackedSize(m));
  if (given != nullptr) {
    // Copied because SymmetricValues may hand back the caller's own array.
    VecCopy(SymmetricValues(given, m), G, static_cast<int32_t>(PackedSize(m)));
    return G;
  }
  // A packed index does not depend on the matrix order, so the leading m x m block is simply the
  // start of C: for m = 2, its first 3 values. This holds only while the instruments are the first
  // pairs.
  VecCopy(moments.C, G, static_cast<int32_t>(PackedSize(m)));
  // A deficient rank brings a warning, not an error, and estimation goes on with the matrix the
  // inversion left.
  if (InvertPacked(G, m) < m) ReportWarning(1410, GetFirstZeroPivot());
  return G;
}

// Keeps a reference to moments and the bare pointer G, as well as the pointers inside the blocks,
// so all of these must outlive the object.
SystemGls::SystemGls(std::vector<SystemBlock> blocks, int32_t w, const SystemMoments& moments, int32_t m,
                     const double* G)
    : blocks_(std::move(blocks)), w_(w), m_(m), neq_(static_cast<int32_t>(blocks_.size())), moments_(moments), G_(G) {
  // Without instruments there are no moment conditions: rows_ stays empty, MomentCount is 0 and
  // Cross reads C directly.
  if (m_ == 0) return;
  const int32_t p = moments_.p;
  zx_.assign(static_cast<size_t>(m_) * p, 0.0);
  gzx_.assign(static_cast<size_t>(m_) * p, 0.0);
  for (int32_t a = 0; a < p; ++a)
    for (int32_t l = 0; l < m_; ++l) zx_[size_t(a) * m_ + l] = moments_.C[PackedIndex(a, l)];
  for (int32_t a = 0; a < p; ++a)
    for (int32_t l = 0; l < m_; ++l) {
      double s = 0;
      for (int32_t r = 0; r < m_; ++r) s += G_[PackedIndex(l, r)] * zx_[size_t(a) * m_ + r];
      gzx_[size_t(a) * m_ + l] = s;
    }
  // Moment (i, l) gets row i * m_ + l, the layout SetMomentMask expects of keep: with m_ = 2,
  // instrument 0 of equation 1 is row 2.
  for (int32_t i = 0; i < neq_; ++i)
    for (int32_t l = 0; l < m_; ++l) rows_.emplace_back(i, l);
  BuildMoments();
}

// Derives A_ and g0_ from zx_, rows_ and means_, so it must run again whenever the mask or the
// means change.
void SystemGls::BuildMoments() {
  const int32_t d = MomentCount();
  A_.assign(size_t(d) * w_, 0.0);
  g0_.assign(size_t(d), 0.0);
  for (int32_t r = 0; r < d; ++r) {
    const auto [i, l] = rows_[size_t(r)];
    const SystemBlock& bi = blocks_[size_t(i)];
    g0_[size_t(r)] = zx_[size_t(bi.dependent) * m_ + l] - (means_.empty() ? 0.0 : moments_.count * means_[size_t(l)]);
    // Added, not assigned, because two regressors of one equation may map to the same coefficient.
    for (int32_t j = 0; j < bi.k; ++j) A_[size_t(bi.map[j]) * d + r] += zx_[size_t(bi.pairs[j]) * m_ + l];
  }
}

void SystemGls::SetMomentMask(const std::vector<uint8_t>& keep) {
  rows_.clear();
  for (int32_t i = 0; i < neq_; ++i)
    for (int32_t l = 0; l < m_; ++l)
      if (keep[size_t(i) * m_ + l] != 0) rows_.emplace_back(i, l);
  // Fixed weights are packed by the old row numbers and no longer fit, so weights must be set
  // after the mask.
  V_.clear();
  BuildMoments();
}

// The rows stay the same, so weights already set remain in place; only g0_ changes in value.
void SystemGls::SetMomentMeans(const double* means) {
  means_.assign(means, means + m_);
  BuildMoments();
}

// The product that enters the normal equations for pairs a and b: a'b from the data, or a'Z G Z'b
// through the instruments. The second form uses all m_ instruments and takes no notice of a mask.
double SystemGls::Cross(int32_t a, int32_t b) const {
  if (m_ == 0) return moments_.C[PackedIndex(a, b)];
  double s = 0;
  for (int32_t l = 0; l < m_; ++l) s += zx_[size_t(a) * m_ + l] * gzx_[size_t(b) * m_ + l];
  return s;
}

// Without V_, the element for moments (i, l) and (j, q) is W_ij G_lq, which needs the W_ stored by
// the last Solve.
double SystemGls::V(int32_t r, int32_t c) const {
  if (!V_.empty()) return V_[size_t(PackedIndex(r, c))];
  const auto [i, l] = rows_[size_t(r)];
  const auto [j, q] = rows_[size_t(c)];
  return W_[size_t(PackedIndex(i, j))] * G_[PackedIndex(l, q)];
}

void SystemGls::SetSystemWeights(const double* V) {
  if (V == nullptr)
    V_.clear();
  else
    V_.assign(V, V + PackedSize(MomentCount()));
}

// Takes the residual covariance sigma, not its inverse W. The restriction has to come before the
// inversion, since a block of an inverse is not the inverse of the block: for the matrix with rows
// (2, 1) and (1, 2), keeping the first moment gives weight 1/2, whereas the full inverse has 2/3
// there.
void SystemGls::SetMaskedKroneckerWeights(const double* sigma) {
  const int32_t d = MomentCount();
  std::vector<double> inverseG(G_, G_ + PackedSize(m_));
  InvertPacked(inverseG.data(), m_);
  V_.assign(PackedSize(d), 0.0);
  for (int32_t r = 0; r < d; ++r)
    for (int32_t c = 0; c <= r; ++c) {
      const auto [i, l] = rows_[size_t(r)];
      const auto [j, q] = rows_[size_t(c)];
      V_[size_t(PackedIndex(r, c))] = sigma[PackedIndex(i, j)] * inverseG[size_t(PackedIndex(l, q))];
    }
  if (InvertPacked(V_.data(), d) < d) ReportWarning(1410, GetFirstZeroPivot());
}

std::vector<double> SystemGls::SystemWeights() const {
  const int32_t d = MomentCount();
  std::vector<double> out(PackedSize(d));
  for (int32_t r = 0; r < d; ++r)
    for (int32_t c = 0; c <= r; ++c) out[size_t(PackedIndex(r, c))] = V(r, c);
  return out;
}

// Fixed weights V_ take precedence, and W is then stored without affecting b. A masked system
// needs V_ set beforehand, because the Kronecker branch sums over all the instruments through
// Cross.
void SystemGls::Solve(const double* W, double* covariance, double* b) {
  // Stored first because V() reads W_ when the assumed means are applied below.
  W_.assign(W, W + PackedSize(neq_));
  VecZero(covariance, static_cast<int32_t>(PackedSize(w_)));
  std::vector<double> r(static_cast<size_t>(w_), 0.0);
  if (!V_.empty()) {
    // P = A'V A, r = A'V g0 over the moments kept.
    const int32_t d = MomentCount();
    std::vector<double> VA(size_t(d) * w_, 0.0);
    for (int32_t c = 0; c < w_; ++c)
      for (int32_t x = 0; x < d; ++x) {
        double sum = 0;
        for (int32_t y = 0; y < d; ++y) sum += V_[size_t(PackedIndex(x, y))] * A_[size_t(c) * d + y];
        VA[size_t(c) * d + x] = sum;
      }
    for (int32_t c = 0; c < w_; ++c) {
      // No correction for the assumed means is needed in this branch, as g0_ already has them
      // taken off.
      r[size_t(c)] = VecDot(VA.data() + size_t(c) * d, g0_.data(), d);
      for (int32_t e = 0; e <= c; ++e) covariance[PackedIndex(c, e)] = VecDot(VA.data() + size_t(c) * d, A_.data() + size_t(e) * d, d);
    }
  } else {
    for (int32_t i = 0; i < neq_; ++i) {
      const SystemBlock& bi = blocks_[size_t(i)];
      for (int32_t l = 0; l < neq_; ++l) {
        const SystemBlock& bl = blocks_[size_t(l)];
        const double s = W[PackedIndex(i, l)];
        // With a diagonal W only the pairs i = l do any work.
        if (s == 0) continue;
        for (int32_t j = 0; j < bi.k; ++j) {
          const int32_t c = bi.map[j];
          r[size_t(c)] += s * Cross(bi.pairs[j], bl.dependent);
          for (int32_t q = 0; q < bl.k; ++q) {
            const int32_t d = bl.map[q];
            // Only the lower triangle is stored. A product dropped here because c < d is added at
            // its mirrored place when the loops reach the equations in the opposite order. For a
            // coefficient shared by two equations c equals d, and both cross terms are rightly
            // counted.
            if (c >= d) covariance[PackedIndex(c, d)] += s * Cross(bi.pairs[j], bl.pairs[q]);
          }
        }
      }
    }
    // The assumed means move the moments: r loses A'V (T means).
    if (m_ > 0 && !means_.empty()) {
      const int32_t d = MomentCount();
      for (int32_t c = 0; c < w_; ++c)
        for (int32_t x = 0; x < d; ++x) {
          const double shift = moments_.count * means_[size_t(rows_[size_t(x)].second)];
          for (int32_t y = 0; y < d; ++y) r[size_t(c)] -= A_[size_t(c) * d + y] * V(y, x) * shift;
        }
    }
  }
  // Turns P into its inverse in place; the product with r below relies on that, so a rank below w_
  // has to stop the estimation.
  if (PackedCholeskyInvert(covariance, w_, 2, nullptr, nullptr) < w_) RaiseError(1413, GetFirstZeroPivot());
  for (int32_t c = 0; c < w_; ++c) {
    double s = 0;
    for (int32_t d = 0; d < w_; ++d) s += covariance[PackedIndex(c, d)] * r[size_t(d)];
    b[c] = s;
  }
  // Kept for RobustCovariance and as the default coefficient covariance of JStatistic.
  P_.assign(covariance, covariance + PackedSize(w_));
}

void SystemGls::Residuals(const double* b, const EntryRange* range, EntryValues* out) const {
  double* row = moments_.row;
  for (int32_t t = range->first; t <= range->last; ++t) {
    // The fetch covers the whole row of pairs, so an entry it refuses is set missing in every
    // equation, not just in one.
    const bool used = RowAccessorFetch(&moments_.accessor, t, row);
    for (int32_t i = 0; i < neq_; ++i) {
      const SystemBlock& bi = blocks_[size_t(i)];
      double u = MissingValue;
      if (used) {
        u = row[bi.dependent];
        for (int32_t j = 0; j < bi.k; ++j) u -= b[bi.map[j]] * row[bi.pairs[j]];
      }
      out[i][t] = u;
    }
  }
}

// Reads scoreResiduals_, which MomentCrossProduct or RobustCovariance must have set. The
// instruments are the first pairs, so data[l] is instrument l.
bool SystemGls::Moments(int32_t entry, double* row) const {
  double* data = moments_.row;
  if (!RowAccessorFetch(&moments_.accessor, entry, data)) return false;
  const int32_t d = MomentCount();
  for (int32_t r = 0; r < d; ++r) {
    const auto [i, l] = rows_[size_t(r)];
    row[r] = scoreResiduals_[i][entry] * data[l] - (means_.empty() ? 0.0 : means_[size_t(l)]);
  }
  return true;
}

// A static callback that receives the object as self. Entries are refused by returning false, and
// count is the number of coefficients w_.
bool SystemGls::ScoreRow(int32_t entry, double* row, int32_t count, void* self) {
  auto* gls = static_cast<SystemGls*>(self);
  // The branch without instruments accumulates into row, since equations may share a coefficient,
  // so it must start at zero.
  std::fill(row, row + count, 0.0);
  const int32_t neq = gls->neq_;
  const EntryValues* u = gls->scoreResiduals_;
  if (gls->m_ == 0) {
    double* data = gls->moments_.row;
    if (!RowAccessorFetch(&gls->moments_.accessor, entry, data)) return false;
    for (int32_t i = 0; i < neq; ++i) {
      const SystemBlock& bi = gls->blocks_[size_t(i)];
      double s = 0;
      // The weighted residual of equation i mixes the residuals of all equations: with W rows (2,
      // 1) and (1, 2) and residuals (3, 1), equation 0 gets 7.
      for (int32_t l = 0; l < neq; ++l) s += gls->W_[PackedIndex(i, l)] * u[l][entry];
      for (int32_t j = 0; j < bi.k; ++j) row[bi.map[j]] += s * data[bi.pairs[j]];
    }
    return true;
  }
  // A'V m_t for the moment row m_t.
  const int32_t d = gls->MomentCount();
  std::vector<double> moment(static_cast<size_t>(d)), v(static_cast<size_t>(d), 0.0);
  if (!gls->Moments(entry, moment.data())) return false;
  for (int32_t r = 0; r < d; ++r)
    for (int32_t c = 0; c < d; ++c) v[size_t(r)] += gls->V(r, c) * moment[size_t(c)];
  for (int32_t c = 0; c < count; ++c) row[c] = VecDot(gls->A_.data() + size_t(c) * d, v.data(), d);
  return true;
}

bool SystemGls::MomentRow(int32_t entry, double* row, int32_t count, void* self) {
  auto* gls = static_cast<SystemGls*>(self);
  if (!gls->Moments(entry, row)) return false;
  if (!gls->centreRow_.empty()) VecSub(row, gls->centreRow_.data(), row, count);
  return true;
}

// Works in two passes when centring: the first averages the moment rows, the second accumulates
// them with that average removed by MomentRow.
void SystemGls::MomentCrossProduct(double* S, const EntryValues* residuals, CovarianceSettings* settings,
                                   const EntryRange* range) {
  scoreResiduals_ = residuals;
  const int32_t d = MomentCount();
  // An empty centreRow_ means no centring to MomentRow, so a vector left from an earlier call must
  // go.
  centreRow_.clear();
  if (centre_) {
    std::vector<double> sum(static_cast<size_t>(d), 0.0), row(static_cast<size_t>(d));
    int32_t count = 0;
    for (int32_t t = range->first; t <= range->last; ++t) {
      if (!RangeUsesEntry(range, t) || !Moments(t, row.data())) continue;
      const double scale = SpreadScale(range, t);
      for (int32_t r = 0; r < d; ++r) sum[size_t(r)] += row[size_t(r)] * scale;
      ++count;
    }
    if (count > 0) VecScale(sum.data(), d, 1.0 / count);
    centreRow_ = sum;
  }
  RobustScoreCrossProduct(S, d, MomentRow, this, settings, range);
  centreRow_.clear();
}

void SystemGls::RobustCovariance(double* covariance, const EntryValues* residuals, CovarianceSettings* settings,
                                 const EntryRange* range) {
  std::vector<double> S(PackedSize(w_));
  // Only borrowed: ScoreRow reads the residuals through this pointer during the next call.
  scoreResiduals_ = residuals;
  RobustScoreCrossProduct(S.data(), w_, ScoreRow, this, settings, range);
  // Uses the inverse from the last Solve, so the residuals should belong to that same solution. P_
  // is a separate copy, which lets covariance be the very array Solve filled.
  PackedSandwich(P_.data(), S.data(), w_, covariance);
}

void RobustScoreCrossProduct(double* S, int32_t w, RowFunction score, void* data, CovarianceSettings* settings,
                             const EntryRange* range) {
  RegressionWork work;
  RegressionWorkInit(&work, w, w);
  work.settings = settings;
  work.accessor.rowFunction = score;
  work.accessor.rowData = data;
  // Without a mask no skip test is installed, and only the row function's own result can drop an
  // entry.
  if (range->mask) {
    work.accessor.skip = RowAccessorMaskTest;
    work.accessor.skipData = &range->mask;
  }
  WeightedCrossProductDispatch(S, nullptr, &work, 0, range);
}

// The product B S is not symmetric, so it is held in full before the second multiplication; the
// final result is symmetric and only its lower triangle is formed. B is still read while out is
// written, so the two must not overlap.
void PackedSandwich(const double* B, const double* S, int32_t w, double* out) {
  std::vector<double> A(static_cast<size_t>(w) * w);
  for (int32_t c = 0; c < w; ++c)
    for (int32_t d = 0; d < w; ++d) {
      double s = 0;
      for (int32_t e = 0; e < w; ++e) s += B[PackedIndex(c, e)] * S[PackedIndex(e, d)];
      A[size_t(c) * w + d] = s;
    }
  for (int32_t c = 0; c < w; ++c)
    for (int32_t d = 0; d <= c; ++d) {
      double s = 0;
      for (int32_t e = 0; e < w; ++e) s += A[size_t(c) * w + e] * B[PackedIndex(e, d)];
      out[PackedIndex(c, d)] = s;
    }
}

void SetupSystemLagWindow(CovarianceSettings* settings, int lag, int lwi, int lwf, int dam, int clu,
                          EntryRange* range) {
  const EntryValues cluster =
      ArgCode(clu) != nullptr ? EvaluateExpressionOverRange(range, ArgCode(clu), 1) : EntryValues{};
  const double lags = OptionReal(lag, 0.0), damping = OptionReal(dam, 0.0);
  int32_t user_count = 0;
  const double* user_weights = SymmetricUserLagWeights(ArgObject<const ArrayDescriptor>(lwf), &user_count);
  // A null pointer tells the setup that an option was absent, which keeps an omitted LAG or DAM
  // distinct from one given as 0.
  SetupLagWindow(settings, OptionGiven(lag) ? &lags : nullptr, ArgChoice(lwi), user_weights, user_count,
                 OptionGiven(dam) ? &damping : nullptr, cluster ? &cluster : nullptr, range);
}

std::vector<double> SystemGls::MomentSums(const double* b) const {
  const int32_t d = MomentCount();
  std::vector<double> g(g0_);
  // Subtracts b[c] times column c of A_ from g0_, giving g0 - A b without a pass over the data.
  for (int32_t c = 0; c < w_; ++c) VecAxpy(g.data(), A_.data() + size_t(c) * d, d, -b[c]);
  return g;
}

double SystemGls::MomentCriterion(const double* b) const {
  const std::vector<double> g = MomentSums(b);
  const int32_t d = MomentCount();
  double f = 0;
  for (int32_t r = 0; r < d; ++r)
    for (int32_t c = 0; c < d; ++c) f += g[size_t(r)] * V(r, c) * g[size_t(c)];
  return f;
}

double SystemGls::JStatistic(int jro, const double* b, const double* covariance, const EntryValues* residuals,
                             CovarianceSettings* settings, const EntryRange* range, double* significance) {
  const int32_t d = MomentCount();
  const std::vector<double> V = SystemWeights(), g = MomentSums(b);
  // The moments' robust cross product at the residuals, not centred.
  std::vector<double> S(static_cast<size_t>(PackedSize(d)));
  const bool centre = centre_;
  // Centring is switched off only for this call and then restored, so the caller's setting still
  // holds for later cross products.
  centre_ = false;
  MomentCrossProduct(S.data(), residuals, settings, range);
  centre_ = centre;
  return GmmJStatistic(jro, d, w_, V.data(), g.data(), A_.data(), S.data(),
                       covariance != nullptr ? covariance : P_.data(), MomentCriterion(b), significance);
}

// Loads the inputs into a regression work area of d moments and n coefficients, V taking the place
// of P. With jro 1 the statistic comes from the work area, f is ignored and *significance is left
// untouched; otherwise f is returned as given.
double GmmJStatistic(int jro, int32_t d, int32_t n, const double* V, const double* g, const double* A,
                     const double* S, const double* covariance, double f, double* significance) {
  RegressionWork work;
  RegressionWorkInit(&work, d, n);
  work.order = d;
  VecCopy(V, work.P, static_cast<int32_t>(PackedSize(d)));
  VecCopy(g, work.g, d);
  VecCopy(A, work.A, d * n);
  VecCopy(S, work.S, static_cast<int32_t>(PackedSize(d)));
  CopyWeightMatrixToWork(&work, covariance);
  if (jro == 1) {
    std::vector<double> scratch(static_cast<size_t>(PackedSize(n)) + 1);
    RegressionSandwichCovariance(&work, work.weight, scratch.data());
    return ComputeJStatistic(&work);
  }
  *significance = JStatisticSignificance(&work, f);
  return f;
}

// For two entries with residuals (1, 2) and (3, 0) and no spread, the sums 10, 2 and 4 are divided
// by T = 2, so sigma is packed as 5, 1, 2. There is no correction for the number of coefficients.
int32_t ResidualCovariance(const EntryValues* residuals, int32_t n, const EntryRange* range, double* sigma) {
  VecZero(sigma, static_cast<int32_t>(PackedSize(n)));
  std::vector<double> u(static_cast<size_t>(n));
  int32_t T = 0;
  for (int32_t t = range->first; t <= range->last; ++t) {
    if (!RangeUsesEntry(range, t)) continue;
    bool ok = true;
    const double scale = SpreadScale(range, t);
    for (int32_t i = 0; i < n && ok; ++i) {
      u[size_t(i)] = ViewValueAt(residuals[i], t) * scale;
      ok = IsValidValue(u[size_t(i)]);
    }
    // One invalid residual drops the entry for all equations, so every element of sigma rests on
    // the same T entries.
    if (!ok) continue;
    PackedAddOuterProduct(sigma, u.data(), n);
    ++T;
  }
  // With no usable entry sigma stays zero and 0 is returned, which a caller must check before
  // inverting.
  if (T > 0) VecScale(sigma, static_cast<int32_t>(PackedSize(n)), 1.0 / T);
  return T;
}
