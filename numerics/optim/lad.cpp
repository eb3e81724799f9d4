// Quantile regression by simplex pivoting over bases of observations.
#include "numerics/optim/lad.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <utility>

#include "core/base/mem.h"
#include "core/base/missing.h"
#include "numerics/stats/sort.h"

namespace {

constexpr double kZeroRatio = 1e-9;

// v when keep, else +0.0, without a branch: the signs in these sums follow
// the data, so a branch would be mispredicted at every other entry. Adding
// +0.0 leaves a sum that is not -0.0 as it is, so sums built this way keep
// the bits of sums that skip the entry.
inline double Keep(bool keep, double v) {
  return std::bit_cast<double>(std::bit_cast<uint64_t>(v) & (uint64_t{0} - static_cast<uint64_t>(keep)));
}

double Objective(const double* residuals, int32_t T, double tau) {
  const double below = tau - 1;
  double sum = 0;
  for (int32_t i = 0; i < T; ++i) {
    const double u = residuals[i];
    sum += (u >= 0 ? tau : below) * u;
  }
  return sum;
}

// Whether the ratio r / a (0 where a is 0) is at least kZeroRatio in size,
// and whether it is at most 0, as the rounded quotient has them. Clear of
// the boundary the sizes of r and a decide without a division; near it, for
// tiny a and for values that are not finite the quotient is taken.
constexpr double kAboveZeroRatio = kZeroRatio * (1 + 1e-7), kBelowZeroRatio = kZeroRatio * (1 - 1e-7);
constexpr double kTinyDivisor = 1e-290;
struct RatioClass {
  bool away, atMostZero;
};
inline RatioClass ClassifyRatio(double r, double a) {
  const double abs_a = std::fabs(a), abs_r = std::fabs(r);
  if (abs_a >= kTinyDivisor) [[likely]] {
    if (abs_r > abs_a * kAboveZeroRatio) return {true, std::signbit(r) != std::signbit(a)};
    if (abs_r < abs_a * kBelowZeroRatio) return {false, false};
  }
  const double q = a == 0 ? 0 : r / a;
  return {std::fabs(q) >= kZeroRatio, q <= 0};
}

// The sums of one column's gain: the weights |a| of the entries whose ratio
// r / a is away from 0, by the side of 0 it lies on (weighted by tau or
// 1 - tau for the residual's sign), and of those at 0 by the column's sign.
struct GainSums {
  double s_neg = 0, s_pos = 0, z1 = 0, z2 = 0;
};
inline void AddGainTerm(GainSums* g, double a, double r, double tau, double other) {
  const double abs_a = std::fabs(a);
  const RatioClass q = ClassifyRatio(r, a);
  if (q.away) [[likely]] {
    const double w = (r <= 0 ? other : tau) * abs_a;
    g->s_neg += Keep(q.atMostZero, w);
    g->s_pos += Keep(!q.atMostZero, w);
  } else if (a >= 0) {
    g->z1 += other * abs_a;
    g->z2 += tau * abs_a;
  } else {
    g->z1 += tau * abs_a;
    g->z2 += other * abs_a;
  }
}
inline double GainOf(const GainSums& g) {
  return g.s_neg - g.s_pos <= 0 ? (g.s_pos - g.s_neg - g.z1) / (g.s_pos + g.s_neg + g.z1)
                                : (g.s_neg - g.s_pos - g.z2) / (g.s_pos + g.s_neg + g.z2);
}

#if defined(__GNUC__) && defined(__x86_64__) && !defined(__clang__)
// Wider vectors where the processor has them. Without fused multiply-adds
// the results are the same bits either way.
#define MOLV_LAD_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define MOLV_LAD_CLONES
#endif

// The gains of four columns in one pass over the rows, a column to a lane.
// Each column's sums take its entries in row order, as one column alone
// would, so the gains are the same bits; four columns side by side keep each
// add from waiting on the one before it. The vector step adds the terms of
// entries whose ratio is clearly away from 0; an entry of 0 adds +0.0 to a
// sum either way. Any other lane (a ratio at or near 0, as at the basic
// observations, tiny or non-finite entries) takes its term through
// AddGainTerm, after the vector step has added +0.0 to its sums, which
// leaves them as they are.
using Lanes = double __attribute__((vector_size(32)));
using LaneMask = int64_t __attribute__((vector_size(32)));

MOLV_LAD_CLONES void FourColumnGains(const double* const* col, const double* residuals, int32_t T, double tau,
                                      double* gains) {
  const double other = 1 - tau;
  const double* c0 = col[0];
  const double* c1 = col[1];
  const double* c2 = col[2];
  const double* c3 = col[3];
  const LaneMask magnitude = {INT64_MAX, INT64_MAX, INT64_MAX, INT64_MAX};
  const Lanes tiny = {kTinyDivisor, kTinyDivisor, kTinyDivisor, kTinyDivisor};
  const Lanes zero = {0, 0, 0, 0};
  Lanes s_neg = zero, s_pos = zero, z1 = zero, z2 = zero;
  for (int32_t i = 0; i < T; ++i) {
    const double r = residuals[i];
    const double abs_r = std::fabs(r);
    const double w_r = r <= 0 ? other : tau;
    const Lanes a = {c0[i], c1[i], c2[i], c3[i]};
    const Lanes abs_a = reinterpret_cast<Lanes>(reinterpret_cast<LaneMask>(a) & magnitude);
    // ClassifyRatio's first test without the division.
    const LaneMask away = (abs_a >= tiny) & (abs_r > abs_a * kAboveZeroRatio);
    const LaneMask negative = (reinterpret_cast<LaneMask>(a) ^ std::bit_cast<int64_t>(r)) < 0;
    const LaneMask w = reinterpret_cast<LaneMask>(w_r * abs_a);
    s_neg += reinterpret_cast<Lanes>(w & (away & negative));
    s_pos += reinterpret_cast<Lanes>(w & (away & ~negative));
    const LaneMask lanes = ~(away | (a == zero));
    if ((lanes[0] | lanes[1] | lanes[2] | lanes[3]) != 0) [[unlikely]] {
      for (int l = 0; l < 4; ++l) {
        if (lanes[l] == 0) continue;
        GainSums g{s_neg[l], s_pos[l], z1[l], z2[l]};
        AddGainTerm(&g, a[l], r, tau, other);
        s_neg[l] = g.s_neg;
        s_pos[l] = g.s_pos;
        z1[l] = g.z1;
        z2[l] = g.z2;
      }
    }
  }
  for (int l = 0; l < 4; ++l) gains[l] = GainOf(GainSums{s_neg[l], s_pos[l], z1[l], z2[l]});
}

// The gain of every column on leaving the basis, four columns a pass (the
// last group filled up with repeats of its last column).
void ColumnGains(const double* A, int64_t ld, const double* residuals, int32_t T, int32_t k, double tau,
                 double* gains) {
  for (int32_t j0 = 0; j0 < k; j0 += 4) {
    const double* col[4];
    for (int32_t l = 0; l < 4; ++l) col[l] = A + std::min(j0 + l, k - 1) * ld;
    double four[4];
    FourColumnGains(col, residuals, T, tau, four);
    for (int32_t l = 0; l < 4 && j0 + l < k; ++l) gains[j0 + l] = four[l];
  }
}

// A ratio with its observation and weight; ordered by ratio, ties by observation.
struct RatioItem {
  double ratio;
  int32_t obs;
  double weight;
};
bool Precedes(const RatioItem& a, const RatioItem& b) { return a.ratio < b.ratio || (a.ratio == b.ratio && a.obs < b.obs); }

// The entering observation is the first, in ratio order, at which the running
// sum of weights passes `threshold`. The exact rule subtracts the weights one
// by one in that order, which needs every ratio sorted. A weighted selection
// finds the crossing in linear time instead, summing in another order; its
// answer is taken only when the crossing clears the threshold by more than
// both summations' rounding can move it (`margin`), so that the ordered
// subtraction would pick the same observation. Otherwise -1: the caller runs
// the ordered rule. `items` may be a window of the valid ratios: `start` is
// then the sum of the weights of those ordered before all of them.
int32_t SelectCrossing(RatioItem* items, int32_t n, double start, double threshold, double margin) {
  int32_t lo = 0, hi = n;  // the crossing lies in [lo, hi) ...
  double before = start;   // ... after the weights of everything ordered before lo
  while (hi - lo > 32) {
    // Median of three as the pivot, moved to lo.
    const int32_t mid = lo + (hi - lo) / 2;
    RatioItem& a = items[lo];
    RatioItem& b = items[mid];
    RatioItem& c = items[hi - 1];
    if (Precedes(b, a)) std::swap(a, b);
    if (Precedes(c, b)) std::swap(b, c);
    if (Precedes(b, a)) std::swap(a, b);
    std::swap(items[lo], items[mid]);
    const RatioItem pivot = items[lo];
    // Branch-free: whether an item goes left is a coin toss to the
    // predictor. An item not going left swaps with the first of the right
    // part, which keeps the partition.
    int32_t store = lo + 1;
    double left = 0;
    for (int32_t i = lo + 1; i < hi; ++i) {
      const RatioItem item = items[i];
      const bool goes = (item.ratio < pivot.ratio) | ((item.ratio == pivot.ratio) & (item.obs < pivot.obs));
      items[i] = items[store];
      items[store] = item;
      store += goes;
      left += Keep(goes, item.weight);
    }
    // Pivot between the two parts.
    std::swap(items[lo], items[store - 1]);
    const int32_t p = store - 1;
    if (before + left > threshold) {
      hi = p;
    } else if (before + left + pivot.weight > threshold) {
      before += left;
      lo = p;
      hi = p + 1;
      break;
    } else {
      before += left + pivot.weight;
      lo = p + 1;
    }
  }
  std::sort(items + lo, items + hi, Precedes);
  for (int32_t i = lo; i < hi; ++i) {
    const double after = before + items[i].weight;
    if (after > threshold) {
      if (threshold - before > margin && after - threshold > margin) return items[i].obs;
      return -1;
    }
    before = after;
  }
  return -1;
}

// The tau rule's starting left sum, in observation order.
double EnteringLeftStart(const double* a_col, const double* weight, int32_t T, double tau) {
  double left = 0;
  for (int32_t i = 0; i < T; ++i) left += weight[i] * (a_col[i] >= 0 ? tau : 1 - tau);
  return left;
}

// The ratios r / a (0 where a is 0) and weights |a| of the chosen column.
void FillRatios(const double* a_col, const double* residuals, int32_t T, double* ratio, double* weight) {
  for (int32_t i = 0; i < T; ++i) {
    ratio[i] = a_col[i] == 0 ? 0 : residuals[i] / a_col[i];
    weight[i] = std::fabs(a_col[i]);
  }
}

// Twice the most by which two summations of the weights, in any order, can
// differ at the crossing.
double CrossingMargin(int32_t T, double threshold, double total) {
  const double gamma = 2.0 * (T + 2) * std::numeric_limits<double>::epsilon();
  return 2.0 * (gamma * (std::fabs(threshold) + 2 * total) + 4 * std::numeric_limits<double>::epsilon() * total);
}

// Below this many observations every valid ratio goes to the selection.
constexpr int32_t kWindowFrom = 4096;
constexpr int32_t kWindowSample = 2048;

// The entering observation of a large fit. The crossing is first placed
// from an even sample of the ratios, between two sample items that, by the
// sample's spread, hold it with a wide margin; one pass then computes every
// ratio, adds the weights ordered before the lower item and keeps only the
// ratios between the two for the selection. The pass also gives the total
// and the threshold, summed in observation order as the ordered rule sums
// them. -2 when the window missed the crossing (or the ratios cannot be
// ordered): the caller selects over all the ratios.
int32_t WindowedEntering(const double* a_col, const double* residuals, int32_t T, double tau, RatioItem* items,
                         RatioItem* sample, double* total_out, double* threshold_out, bool* orderable_out) {
  // The sample: its weights ordered by ratio, and its own threshold.
  int32_t m = 0;
  double sample_total = 0, sample_left = 0, sample_squares = 0;
  for (int32_t s = 0; s < kWindowSample; ++s) {
    const int32_t i = static_cast<int32_t>(static_cast<int64_t>(s) * T / kWindowSample);
    const double a = a_col[i];
    const double q = a == 0 ? 0 : residuals[i] / a;
    if (!IsValidValue(q) || std::isnan(q)) continue;
    const double w = std::fabs(a);
    sample[m++] = RatioItem{q, i, w};
    sample_total += w;
    sample_squares += w * w;
    sample_left += w * (a >= 0 ? tau : 1 - tau);
  }
  RatioItem lo{-std::numeric_limits<double>::infinity(), -1, 0};
  RatioItem hi{std::numeric_limits<double>::infinity(), T, 0};
  if (m > 0 && sample_total > 0) {
    std::sort(sample, sample + m, Precedes);
    const double target = tau == 0.5 ? sample_total / 2 : sample_left;
    // Four standard errors of a weighted sample fraction, in weight.
    const double spread = 4 * std::sqrt(sample_squares) + 1e-3 * sample_total;
    double before = 0;
    for (int32_t p = 0; p < m; ++p) {
      if (before + sample[p].weight <= target - spread) lo = sample[p];
      before += sample[p].weight;
      if (before >= target + spread) {
        hi = sample[p];
        break;
      }
    }
  }

  double total = 0, left = 0, start = 0;
  int32_t n = 0;
  bool orderable = true;
  for (int32_t i = 0; i < T; ++i) {
    const double a = a_col[i];
    const double w = std::fabs(a);
    const double q = a == 0 ? 0 : residuals[i] / a;
    total += w;
    // The tau rule's left sum (the median's threshold needs none), its
    // factor chosen without a branch: the column's signs are a coin toss.
    if (tau != 0.5) left += w * (Keep(a >= 0, tau) + Keep(!(a >= 0), 1 - tau));
    if (!IsValidValue(q)) [[unlikely]]
      continue;
    orderable &= !std::isnan(q);
    const bool below = (q < lo.ratio) | ((q == lo.ratio) & (i < lo.obs));
    const bool above = (hi.ratio < q) | ((q == hi.ratio) & (hi.obs < i));
    items[n] = RatioItem{q, i, w};
    n += !(below | above);
    start += Keep(below, w);
  }
  const double threshold = tau == 0.5 ? total / 2 - 0.00001 : left;
  *total_out = total;
  *threshold_out = threshold;
  *orderable_out = orderable;
  if (!orderable || !(total > 0)) return -2;
  const int32_t entering = SelectCrossing(items, n, start, threshold, CrossingMargin(T, threshold, total));
  return entering < 0 ? -2 : entering;
}

// The entering observation by the ordered rule: every valid ratio sorted, the
// weights taken off one by one.
int32_t OrderedEntering(const double* ratio, const double* a_col, const double* weight, const double** index,
                        int32_t T, double tau, double total) {
  int32_t s = 0, v = 0;
  BuildSortedValidIndex(ratio, 0, T - 1, nullptr, true, index, &s, &v);
  if (tau == 0.5) {
    double remainder = total / 2 - 0.00001;
    for (int32_t p = 0; p < v; ++p) {
      const int32_t i = static_cast<int32_t>(index[p] - ratio);
      remainder -= weight[i];
      if (remainder < 0) return i;
    }
    return -1;
  }
  double left = EnteringLeftStart(a_col, weight, T, tau), right = 0;
  for (int32_t p = 0; p < v; ++p) {
    const int32_t i = static_cast<int32_t>(index[p] - ratio);
    const bool up = a_col[i] >= 0;
    right += weight[i] * (up ? 1 - tau : tau);
    left -= weight[i] * (up ? tau : 1 - tau);
    if (left < right) return i;
  }
  return -1;
}

}  // namespace

double QuantileCheckLoss(double u, double tau) { return u >= 0 ? tau * u : (tau - 1) * u; }

MOLV_LAD_CLONES bool PivotObservationTableau(double* A, int32_t rows, int32_t cols, int32_t c, int32_t r) {
  const int64_t ld = rows;
  double* column_c = A + c * ld;
  const double pivot = column_c[r];
  if (pivot == 0) return false;
  // Row r goes through the loops too (they vectorise) and is set after.
  for (int32_t i = 0; i < rows; ++i) column_c[i] /= pivot;
  for (int32_t j = 0; j < cols; ++j) {
    if (j == c) continue;
    double* column = A + j * ld;
    const double a_rj = column[r];
    if (a_rj != 0)
      for (int32_t i = 0; i < rows; ++i) column[i] -= column_c[i] * a_rj;
    column[r] = 0;
  }
  column_c[r] = 1;
  return true;
}

double* QuantileRegressionTableau(int32_t T, int32_t k) {
  return static_cast<double*>(MemAllocTemp(static_cast<int64_t>(T + k) * (k + 1), sizeof(double)));
}

double QuantileRegressionSimplex(const double* data, int32_t T, int32_t k, double** tableau, double tau,
                                 NonlinOptContext* context) {
  double* A = QuantileRegressionTableau(T, k);
  *tableau = A;
  for (int32_t j = 0; j <= k; ++j)
    std::copy(data + static_cast<int64_t>(j) * T, data + static_cast<int64_t>(j + 1) * T, A + static_cast<int64_t>(j) * (T + k));
  return QuantileRegressionSimplexOn(A, T, k, tau, context);
}

double QuantileRegressionSimplexOn(double* A, int32_t T, int32_t k, double tau, NonlinOptContext* context,
                                   int32_t* basis) {
  const int32_t rows = T + k;
  const int32_t cols = k + 1;
  const int64_t ld = rows;
  for (int32_t j = 0; j < cols; ++j)
    for (int32_t r = 0; r < k; ++r) A[j * ld + T + r] = r == j ? 1 : 0;
  double* residuals = A + k * ld;
  const int32_t T_alloc = std::max(T, 1);
  auto* basic = static_cast<uint8_t*>(MemAllocTemp(T_alloc, 1));
  std::fill(basic, basic + T_alloc, uint8_t{0});
  if (basis == nullptr) basis = static_cast<int32_t*>(MemAllocTemp(std::max(k, 1), sizeof(int32_t)));
  std::fill(basis, basis + k, -1);
  auto* ratio = static_cast<double*>(MemAllocTemp(T_alloc, sizeof(double)));
  auto* weight = static_cast<double*>(MemAllocTemp(T_alloc, sizeof(double)));
  auto* index = static_cast<const double**>(MemAllocTemp(T_alloc, sizeof(double*)));
  auto* items = static_cast<RatioItem*>(MemAllocTemp(T_alloc, sizeof(RatioItem)));
  auto* gains = static_cast<double*>(MemAllocTemp(std::max(k, 1), sizeof(double)));
  auto* sample = static_cast<RatioItem*>(MemAllocTemp(kWindowSample, sizeof(RatioItem)));

  context->status = kOptRunning;
  context->iterations = 0;
  context->criterion = MissingValue;

  // Initial basis: the first observations that pivot; when too few are left
  // to fill the columns, each takes its column without pivoting (X is then
  // rank deficient).
  bool deficient = false;
  int32_t j = 0;
  for (int32_t i = 0; i < T && j < k; ++i) {
    const bool pivoted = PivotObservationTableau(A, rows, cols, j, i);
    if (pivoted || j + T <= i + k) {
      if (!pivoted) deficient = true;
      basic[i] = 1;
      basis[j++] = i;
    }
  }
  if (j < k) return Objective(residuals, T, tau);  // fewer observations than regressors

  double best_gain = MissingValue;
  for (int32_t c = 0;; ++c) {
    context->iterations = c;
    if (c + 1 > context->settings.iteration_limit) {
      context->status = kOptRunning;
      context->criterion = best_gain;
      return Objective(residuals, T, tau);
    }
    // The column whose basic observation gives the largest gain on leaving.
    best_gain = -1e100;
    int32_t chosen = 0;
    ColumnGains(A, ld, residuals, T, k, tau, gains);
    for (int32_t col = 0; col < k; ++col) {
      const double gain = gains[col];
      if (gain > best_gain) {
        best_gain = gain;
        chosen = col;
      }
    }
    if (best_gain <= 0) {
      // No exchange lowers the objective: the gain still to be had is 0
      // (a negative best gain is the least rise, not a gain).
      context->status = deficient ? kOptRunning : kOptConverged;
      context->criterion = 0.0;
      return Objective(residuals, T, tau);
    }

    // The entering observation: a weighted median of the ratios.
    const double* a_col = A + chosen * ld;
    // Both rules below pass the crossing where the ordered sum of weights of
    // the valid ratios exceeds `threshold` (the tau rule's left - right falls
    // by weight * (tau + (1 - tau)) a step, 1 to within one rounding).
    double total = 0, threshold = 0;
    bool orderable = true;
    int32_t entering = -2;
    if (T >= kWindowFrom)
      entering = WindowedEntering(a_col, residuals, T, tau, items, sample, &total, &threshold, &orderable);
    if (entering == -2) {
      FillRatios(a_col, residuals, T, ratio, weight);
      if (T < kWindowFrom) {
        for (int32_t i = 0; i < T; ++i) total += weight[i];
        threshold = tau == 0.5 ? total / 2 - 0.00001 : EnteringLeftStart(a_col, weight, T, tau);
      }
      int32_t n_valid = 0;
      orderable = true;
      for (int32_t i = 0; i < T; ++i) {
        if (!IsValidValue(ratio[i])) continue;
        if (std::isnan(ratio[i])) orderable = false;
        items[n_valid++] = RatioItem{ratio[i], i, weight[i]};
      }
      entering = orderable && total > 0
                     ? SelectCrossing(items, n_valid, 0, threshold, CrossingMargin(T, threshold, total))
                     : -1;
      if (entering < 0) entering = OrderedEntering(ratio, a_col, weight, index, T, tau, total);
    }
    // No entering observation (only possible with missing or infinite data):
    // the basis cannot improve.
    if (entering < 0) {
      context->criterion = best_gain;
      return Objective(residuals, T, tau);
    }
    basic[basis[chosen]] = 0;
    basic[entering] = 1;
    basis[chosen] = entering;
    PivotObservationTableau(A, rows, cols, chosen, entering);
  }
}
