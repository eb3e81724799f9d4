#include "numerics/stats/movingstats.h"

#include <algorithm>
#include <vector>

#include "core/base/missing.h"
#include "core/base/pump.h"
#include "numerics/stats/sort.h"

namespace {

// Sums of d = x - K and d^2 over the valid values of the window. The sums are
// updated as values leave and enter; they are formed afresh about the
// window's own mean every kRefresh steps, and whenever the variance they give
// has fallen below 1/16 of the largest sum of squares seen since the last
// refresh (so cancellation costs at most a factor of 16, on rounding errors
// of at most kRefresh updates).
struct ShiftedSums {
  static constexpr int32_t kRefresh = 64;
  double centre = 0.0, s1 = 0.0, s2 = 0.0, largest = 0.0;
  int64_t count = 0;
  int32_t since = 0;

  void Add(double x, double sign) {
    if (!IsValidValue(x)) return;
    const double d = x - centre;
    s1 += sign * d;
    s2 += sign * d * d;
    count += sign > 0 ? 1 : -1;
  }
  void Refresh(const double* window, int32_t len) {
    double sum = 0.0;
    count = 0;
    for (int32_t j = 0; j < len; ++j)
      if (IsValidValue(window[j])) {
        sum += window[j];
        ++count;
      }
    centre = count > 0 ? sum / static_cast<double>(count) : 0.0;
    s1 = s2 = 0.0;
    for (int32_t j = 0; j < len; ++j)
      if (IsValidValue(window[j])) {
        const double d = window[j] - centre;
        s1 += d;
        s2 += d * d;
      }
    largest = s2;
    since = 0;
  }
  double Spread() const { return s2 - s1 * s1 / static_cast<double>(count); }
};

}  // namespace

void MovingMeanVariance(const double* w, int64_t n, int32_t len, double* mean, double* variance) {
  if (len < 1 || n < len) return;
  ShiftedSums sums;
  sums.Refresh(w, len);
  for (int64_t i = 0; i + len <= n; ++i) {
    if ((i & 0xFFFF) == 0) PumpMessagesPeriodically(0);
    if (i > 0) {
      sums.Add(w[i - 1], -1.0);
      sums.Add(w[i + len - 1], 1.0);
      ++sums.since;
      if (sums.count == 0) {
        sums.s1 = sums.s2 = sums.largest = 0.0;
      } else {
        sums.largest = std::max(sums.largest, sums.s2);
        const bool cancelled = sums.count > 1 && sums.Spread() < sums.largest / 16.0;
        if (sums.since >= ShiftedSums::kRefresh || cancelled) sums.Refresh(w + i, len);
      }
    }
    const double c = static_cast<double>(sums.count);
    if (mean) mean[i] = sums.count > 0 ? sums.centre + sums.s1 / c : MissingValue;
    if (variance) variance[i] = sums.count > 1 ? sums.Spread() / (c - 1.0) : MissingValue;
  }
}

void MovingOrderStatistics(const double* w, int64_t n, int32_t len, const MovingOrderOutputs& out) {
  if (len < 1 || n < len) return;
  std::vector<double> sorted;
  sorted.reserve(static_cast<size_t>(len));
  auto insert = [&](double x) {
    if (IsValidValue(x)) sorted.insert(std::upper_bound(sorted.begin(), sorted.end(), x), x);
  };
  auto remove = [&](double x) {
    if (!IsValidValue(x)) return;
    const auto it = std::lower_bound(sorted.begin(), sorted.end(), x);
    if (it != sorted.end() && *it == x) sorted.erase(it);
  };
  for (int32_t j = 0; j < len - 1; ++j)
    if (IsValidValue(w[j])) sorted.push_back(w[j]);
  std::sort(sorted.begin(), sorted.end());
  for (int64_t i = 0; i + len <= n; ++i) {
    if ((i & 0xFFFF) == 0) PumpMessagesPeriodically(0);
    if (i > 0) remove(w[i - 1]);
    insert(w[i + len - 1]);
    const auto c = static_cast<int32_t>(sorted.size());
    const double* v = sorted.data();
    if (out.minimum) out.minimum[i] = c > 0 ? v[0] : MissingValue;
    if (out.maximum) out.maximum[i] = c > 0 ? v[c - 1] : MissingValue;
    if (out.median) out.median[i] = FractileFromSorted(v, c, 0.5);
    if (out.iqr) out.iqr[i] = c > 0 ? FractileFromSorted(v, c, 0.75) - FractileFromSorted(v, c, 0.25) : MissingValue;
    for (int32_t f = 0; f < out.fractionCount; ++f)
      if (out.fractiles[f]) out.fractiles[f][i] = FractileFromSorted(v, c, out.fractions[f]);
  }
}
