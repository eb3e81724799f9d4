// Quantile regression by simplex pivoting over bases of observations.
#include "numerics/optim/lad.h"

#include <algorithm>
#include <cmath>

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
    int32_t s = 0, v = 0;
    BuildSortedValidIndex(ratio, 0, T - 1, nullptr, true, index, &s, &v);
    int32_t entering = -1;
    if (tau == 0.5) {
      double remainder = total / 2 - 0.00001;
      for (int32_t p = 0; p < v && entering < 0; ++p) {
        const int32_t i = static_cast<int32_t>(index[p] - ratio);
        remainder -= weight[i];
        if (remainder < 0) entering = i;
      }
    } else {
      double left = 0, right = 0;
      for (int32_t i = 0; i < T; ++i) left += weight[i] * (a_col[i] >= 0 ? tau : 1 - tau);
      for (int32_t p = 0; p < v && entering < 0; ++p) {
        const int32_t i = static_cast<int32_t>(index[p] - ratio);
        const bool up = a_col[i] >= 0;
        right += weight[i] * (up ? 1 - tau : tau);
        left -= weight[i] * (up ? tau : 1 - tau);
        if (left < right) entering = i;
      }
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
