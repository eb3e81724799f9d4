// Quantile regression by simplex pivoting over bases of observations.
#include "numerics/optim/lad.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "core/base/mem.h"
#include "core/base/missing.h"
#include "numerics/stats/sort.h"

namespace {

constexpr double kZeroRatio = 1e-9;

double Objective(const double* residuals, int32_t T, double tau) {
  double sum = 0;
  for (int32_t i = 0; i < T; ++i) sum += QuantileCheckLoss(residuals[i], tau);
  return sum;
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
    int32_t store = lo + 1;
    double left = 0;
    for (int32_t i = lo + 1; i < hi; ++i) {
      if (Precedes(items[i], pivot)) {
        left += items[i].weight;
        std::swap(items[i], items[store++]);
      }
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
  for (int32_t i = 0; i < rows; ++i)
    if (i != r) column_c[i] /= pivot;
  for (int32_t j = 0; j < cols; ++j) {
    if (j == c) continue;
    double* column = A + j * ld;
    const double a_rj = column[r];
    if (a_rj != 0)
      for (int32_t i = 0; i < rows; ++i)
        if (i != r) column[i] -= column_c[i] * a_rj;
    column[r] = 0;
  }
  column_c[r] = 1;
  return true;
}

double QuantileRegressionSimplex(const double* data, int32_t T, int32_t k, double** tableau, double tau,
                                 NonlinOptContext* context) {
  const int32_t rows = T + k;
  const int32_t cols = k + 1;
  const int64_t ld = rows;
  double* A = static_cast<double*>(MemAllocTemp(static_cast<int64_t>(rows) * cols, sizeof(double)));
  *tableau = A;
  for (int32_t j = 0; j < cols; ++j) {
    double* column = A + j * ld;
    std::copy(data + static_cast<int64_t>(j) * T, data + static_cast<int64_t>(j + 1) * T, column);
    for (int32_t r = 0; r < k; ++r) column[T + r] = r == j ? 1 : 0;
  }
  double* residuals = A + k * ld;
  const int32_t T_alloc = std::max(T, 1);
  auto* basic = static_cast<uint8_t*>(MemAllocTemp(T_alloc, 1));
  std::fill(basic, basic + T_alloc, uint8_t{0});
  auto* basis = static_cast<int32_t*>(MemAllocTemp(std::max(k, 1), sizeof(int32_t)));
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
      const double* a_col = A + col * ld;
      double s_neg = 0, s_pos = 0, z1 = 0, z2 = 0;
      for (int32_t i = 0; i < T; ++i) {
        const double a = a_col[i];
        const double r = residuals[i];
        const double q = a == 0 ? 0 : r / a;
        const double abs_a = std::fabs(a);
        if (std::fabs(q) >= kZeroRatio) {
          const double wt = r <= 0 ? 1 - tau : tau;
          if (q <= 0)
            s_neg += wt * abs_a;
          else
            s_pos += wt * abs_a;
        } else if (a >= 0) {
          z1 += (1 - tau) * abs_a;
          z2 += tau * abs_a;
        } else {
          z1 += tau * abs_a;
          z2 += (1 - tau) * abs_a;
        }
      }
      const double gain = s_neg - s_pos <= 0 ? (s_pos - s_neg - z1) / (s_pos + s_neg + z1)
                                             : (s_neg - s_pos - z2) / (s_pos + s_neg + z2);
      if (gain > best_gain) {
        best_gain = gain;
        chosen = col;
      }
    }
    if (best_gain <= 0) {
      context->status = deficient ? kOptRunning : kOptConverged;
      context->criterion = best_gain;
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
