// Statistics over a moving window of a work vector w[0..n-1] in which missing
// values may stand: the window of output i is w[i .. i + len - 1] for
// i = 0 .. n - len, and only its valid values count.
#pragma once
#include <cstdint>

// mean[i] (missing when the window has no valid value) and variance[i] with
// divisor c - 1 (missing when it has fewer than 2); either may be null. Each
// variance comes from deviations about a centre near the window, accurate to
// about 1e-12 of a two-pass result whatever the level of the data.
void MovingMeanVariance(const double* w, int64_t n, int32_t len, double* mean, double* variance);

// Order statistics of each window's valid values; any output may be null.
// Fractiles follow FractileFromSorted; with no valid value every output is
// missing.
struct MovingOrderOutputs {
  double* minimum = nullptr;
  double* maximum = nullptr;
  double* median = nullptr;
  double* iqr = nullptr;     // 0.75-fractile less the 0.25-fractile
  const double* fractions = nullptr;
  int32_t fractionCount = 0;
  double* const* fractiles = nullptr;  // one output (or null) per fraction
};
void MovingOrderStatistics(const double* w, int64_t n, int32_t len, const MovingOrderOutputs& out);
