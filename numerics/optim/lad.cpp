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

// The gain of the column on leaving the basis: the weights |a| of the
// entries whose ratio r / a is away from 0, by the side of 0 it lies on
// (weighted by tau or 1 - tau for the residual's sign), and of those at 0
// by the column's sign.
double ColumnGain(const double* a_col, const double* residuals, int32_t T, double tau) {
  const double other = 1 - tau;
  double s_neg = 0, s_pos = 0, z1 = 0, z2 = 0;
  for (int32_t i = 0; i < T; ++i) {
    const double a = a_col[i];
    const double r = residuals[i];
    const double abs_a = std::fabs(a);
    const RatioClass q = ClassifyRatio(r, a);
    if (q.away) [[likely]] {
      const double w = (r <= 0 ? other : tau) * abs_a;
      s_neg += Keep(q.atMostZero, w);
      s_pos += Keep(!q.atMostZero, w);
    } else if (a >= 0) {
      z1 += other * abs_a;
      z2 += tau * abs_a;
    } else {
      z1 += tau * abs_a;
      z2 += other * abs_a;
    }
  }
  return s_neg - s_pos <= 0 ? (s_pos - s_neg - z1) / (s_pos + s_neg + z1)
                            : (s_neg - s_pos - z2) / (s_pos + s_neg + z2);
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
// the ordered rule.
int32_t SelectCrossing(RatioItem* items, int32_t n, double threshold, double margin) {
  int32_t lo = 0, hi = n;  // the crossing lies in [lo, hi) ...
  double before = 0;       // ... after the weights of everything ordered before lo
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

bool PivotObservationTableau(double* A, int32_t rows, int32_t cols, int32_t c, int32_t r) {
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
    const double objective = Objective(residuals, T, tau);
    context->iterations = c;
    if (c + 1 > context->settings.iteration_limit) {
      context->status = kOptRunning;
      context->criterion = best_gain;
      return objective;
    }
    // The column whose basic observation gives the largest gain on leaving.
    best_gain = -1e100;
    int32_t chosen = 0;
    for (int32_t col = 0; col < k; ++col) {
      const double gain = ColumnGain(A + col * ld, residuals, T, tau);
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
    double total = 0;
    for (int32_t i = 0; i < T; ++i) {
      ratio[i] = a_col[i] == 0 ? 0 : residuals[i] / a_col[i];
      weight[i] = std::fabs(a_col[i]);
      total += weight[i];
    }
    // Both rules below pass the crossing where the ordered sum of weights of
    // the valid ratios exceeds `threshold` (the tau rule's left - right falls
    // by weight * (tau + (1 - tau)) a step, 1 to within one rounding).
    const double threshold = tau == 0.5 ? total / 2 - 0.00001 : EnteringLeftStart(a_col, weight, T, tau);
    int32_t n_valid = 0;
    bool orderable = true;
    for (int32_t i = 0; i < T; ++i) {
      if (!IsValidValue(ratio[i])) continue;
      if (std::isnan(ratio[i])) orderable = false;
      items[n_valid++] = RatioItem{ratio[i], i, weight[i]};
    }
    const double gamma = 2.0 * (T + 2) * std::numeric_limits<double>::epsilon();
    const double margin = 2.0 * (gamma * (std::fabs(threshold) + 2 * total) + 4 * std::numeric_limits<double>::epsilon() * total);
    int32_t entering = orderable && total > 0 ? SelectCrossing(items, n_valid, threshold, margin) : -1;
    if (entering < 0) entering = OrderedEntering(ratio, a_col, weight, index, T, tau, total);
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
