#include "numerics/format/axis.h"

#include <algorithm>
#include <cmath>

#include "core/base/missing.h"
#include "numerics/format/pictures.h"

namespace {
bool NegligibleAgainst(double a, double b) { return std::fabs(a) <= 1e-12 * std::fabs(b); }

constexpr int kLabelPenalty[10] = {0, 3, 8, 8, 0, 10, 12, 8, 12, 0};

int64_t FloorDiv(int64_t a, int64_t b) {
  int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}
}  // namespace

int PickAxisTickStep(double lo, double hi, int n, AxisScale& axis, bool integer_steps) {
  if (n < 1 || !std::isfinite(lo) || !std::isfinite(hi) || !(hi > lo)) return kAxisNoLayout;
  const double r = std::log10((hi - lo) / n);
  if (!std::isfinite(r)) return kAxisNoLayout;
  double e = std::floor(r);
  const double f = r - e;
  double multiplier;
  if (f < 0.301) {
    multiplier = 2;
  } else if (f < 0.602) {
    multiplier = 5;
  } else {
    multiplier = 1;
    e += 1;
  }
  double step = multiplier * std::pow(10.0, e - 1);
  if (integer_steps && step < 1) step = 1;
  const double fa = std::floor(lo / step), fz = std::ceil(hi / step);
  if (!std::isfinite(fa) || !std::isfinite(fz) || std::fabs(fa) > 1e15 || std::fabs(fz) > 1e15) return kAxisNoLayout;
  const int64_t a = static_cast<int64_t>(fa), z = static_cast<int64_t>(fz);
  const int64_t span = z - a;
  int best = kAxisNoLayout;
  for (int64_t k = (span - 1) / n + 1; k <= 10; ++k) {
    if (k < 1) continue;
    const int64_t extra = k * n - span;
    const int64_t first = FloorDiv(a, k) * k;
    if (a - first > extra) continue;
    const int penalty = static_cast<int>(30 * extra / (span + extra) + kLabelPenalty[k - 1]);
    if (penalty < best) {
      best = penalty;
      axis.step = step;
      axis.first_tick = static_cast<int>(first);
      axis.steps_per_label = static_cast<int>(k);
      axis.labels = n;
    }
  }
  return best;
}

void PickAxisScale(double lo, double hi, int nmin, int nmax, AxisScale& axis, bool integer_steps) {
  if (hi <= lo) {
    hi += 1;
    lo -= 1;
  }
  if (axis.log_base > 1) {
    if (lo > 0) {
      lo = std::log(lo) / std::log(axis.log_base);
      hi = std::log(hi) / std::log(axis.log_base);
      integer_steps = true;
    } else {
      axis.log_base = 1;
    }
  }
  if (axis.log_base > 1) nmin = 1;
  nmin = std::max(nmin, 1);  // no layout has fewer than one label
  AxisScale candidate = axis;
  int best = 0;
  for (int n = nmin; n <= nmax; ++n) {
    const int score = PickAxisTickStep(lo, hi, n, candidate, integer_steps) + (nmax * nmin) / n;
    if (n == nmin || score < best) {
      best = score;
      axis = candidate;
    }
  }
}

void GetAxisRange(const AxisScale& axis, double* lower, double* upper) {
  *lower = axis.step * axis.first_tick;
  *upper = *lower + axis.step * axis.steps_per_label * axis.labels;
  if (axis.log_base > 1) {
    *lower = std::pow(axis.log_base, *lower);
    *upper = std::pow(axis.log_base, *upper);
  }
}

std::string MakeAxisLabelFormat(const AxisScale& axis) {
  const double label_step = axis.step * axis.steps_per_label;
  double v[3];
  v[0] = axis.step * axis.first_tick;
  v[1] = v[0] + label_step;
  v[2] = v[0] + label_step * axis.labels;
  if (NegligibleAgainst(v[1], label_step)) v[1] = 0;
  if (NegligibleAgainst(v[2], label_step)) v[2] = 0;
  if (axis.log_base > 1)
    for (double& x : v) x = std::pow(axis.log_base, x);
  std::string picture;
  NumberFormatForValues(v, 3, 10, &picture);
  return picture;
}

int CountHistogramBins(const AxisScale& axis, const double* values, int count, int* counts) {
  const int bins = axis.labels;
  if (bins <= 0) return 0;
  std::fill(counts, counts + bins, 0);
  const double lower = axis.step * axis.first_tick;
  const double width = axis.step * axis.steps_per_label;
  if (!(width > 0)) return 0;
  const double upper = lower + width * bins;
  int largest = 0;
  for (int i = 0; i < count; ++i) {
    const double x = values[i];
    if (!IsValidValue(x) || x < lower) continue;
    const double t = std::trunc((x - lower) / width);
    int bin;
    if (t < bins) {
      bin = static_cast<int>(t);
    } else if (NegligibleAgainst(x - upper, width) || x == upper) {
      bin = bins - 1;  // the top of the axis belongs to the last bin
    } else {
      continue;
    }
    largest = std::max(largest, ++counts[bin]);
  }
  return largest;
}
