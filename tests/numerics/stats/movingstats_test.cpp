// Moving-window means, variances and order statistics against direct
// computation window by window.
#include "numerics/stats/movingstats.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "core/base/missing.h"
#include "numerics/stats/sort.h"

namespace {
using Vec = std::vector<double>;

// Mean and variance of the valid values of w[i..i+len-1] by two passes in
// extended precision, the second with the correction for the rounded mean.
void Direct(const Vec& w, size_t i, int len, double* mean, double* variance) {
  // Long double is no wider than double on some platforms; there the correction by s1 below
  // carries more of the accuracy.
  std::vector<long double> v;
  for (size_t j = i; j < i + len; ++j)
    if (IsValidValue(w[j])) v.push_back(w[j]);
  long double s = 0;
  for (long double x : v) s += x;
  const long double m = v.empty() ? 0 : s / v.size();
  long double s1 = 0, s2 = 0;
  for (long double x : v) {
    // s1 would be zero with an exact mean. What remains measures the rounding in m: s1 / n is
    // added back to the mean, and s1^2 / n is taken out of the sum of squares.
    s1 += x - m;
    s2 += (x - m) * (x - m);
  }
  *mean = v.empty() ? MissingValue : static_cast<double>(m + s1 / v.size());
  *variance = v.size() < 2 ? MissingValue : static_cast<double>((s2 - s1 * s1 / v.size()) / (v.size() - 1.0L));
}

// A window without a result must be missing on both sides. Otherwise the tolerance scales with the
// expected value; the floor of 1e-300 only keeps it above zero when that value is 0, which in
// practice still demands equality.
void ExpectSameValue(double got, double want, double relative, size_t i) {
  if (!IsValidValue(want)) {
    EXPECT_FALSE(IsValidValue(got)) << i;
    return;
  }
  EXPECT_NEAR(got, want, relative * std::max(std::fabs(want), 1e-300)) << i;
}

// Levels far from 0, jumps of 1e8 between quiet stretches, exact ties,
// missing values and windows left with one value or none.
Vec HardSeries() {
  std::mt19937_64 gen(7);
  std::normal_distribution<double> noise(0.0, 1.0);
  Vec w;
  double level = 1e9;
  for (int i = 0; i < 3000; ++i) {
    // The level changes at every 400th entry: up by 1e8 at 0, 800, 1600 and so on, down by 3e7 at
    // 400, 1200, 2000.
    if (i % 400 == 0) level += (i % 800 == 0 ? 1e8 : -3e7);
    // Every third value is exactly level + 0.25, which makes the ties. Noise is drawn only for the
    // others, so changing this condition shifts all later draws.
    double x = level + (i % 3 == 0 ? 0.25 : noise(gen) * 1e-3);
    if (i % 17 == 5) x = MissingValue;
    if (i >= 1200 && i < 1230) x = MissingValue;  // windows with 0 or 1 value
    // This comes after the missing values are set and overwrites them, so the run has 100 equal
    // entries without gaps. Windows of 2, 5 and 50 fit inside it; one of 333 does not.
    if (i >= 2000 && i < 2100) x = level;         // constant windows
    w.push_back(x);
  }
  return w;
}

TEST(MovingStats, MeanAndVarianceMatchTwoPassWindows) {
  const Vec w = HardSeries();
  for (int len : {2, 5, 50, 333}) {
    // A series of n entries has n - len + 1 full windows, and result i belongs to the window that
    // starts at entry i.
    const size_t count = w.size() - len + 1;
    Vec mean(count), variance(count);
    MovingMeanVariance(w.data(), static_cast<int64_t>(w.size()), len, mean.data(), variance.data());
    for (size_t i = 0; i < count; ++i) {
      double m, v;
      Direct(w, i, len, &m, &v);
      ExpectSameValue(mean[i], m, 1e-15, i);
      // A constant window must give exactly 0, with no residue from the large jump that has just
      // left the window.
      if (IsValidValue(v) && v == 0.0)
        EXPECT_EQ(variance[i], 0.0) << i;
      else
        ExpectSameValue(variance[i], v, 1e-12, i);
    }
  }
}

TEST(MovingStats, NearlyEqualValuesKeepTheirSpread) {
  // 2^30 + 0.25 (t mod 3): a running sum of squares loses every digit.
  Vec w;
  // Squares near 2^60 are 256 apart in double precision, far more than the squared offsets. The
  // first window has offsets .25, .5, 0, .25, .5 with mean .3, so the squared deviations sum to
  // .175 and the variance is .175 / 4 = .04375.
  for (int t = 1; t <= 20; ++t) w.push_back(1073741824.0 + 0.25 * (t % 3));
  Vec mean(16), variance(16);
  MovingMeanVariance(w.data(), 20, 5, mean.data(), variance.data());
  EXPECT_NEAR(variance[0], 0.04375, 1e-12 * 0.04375);
  EXPECT_NEAR(variance[1], 0.0625, 1e-12 * 0.0625);
  EXPECT_NEAR(variance[2], 0.04375, 1e-12 * 0.04375);
  EXPECT_EQ(mean[1], 1073741824.25);
}

TEST(MovingStats, OrderStatisticsMatchSortedWindows) {
  std::mt19937_64 gen(11);
  std::uniform_int_distribution<int> small(0, 9);
  Vec w;
  for (int i = 0; i < 400; ++i) w.push_back(i % 13 == 0 ? MissingValue : small(gen));  // many ties
  // Six missing entries make exactly one empty window of length 6 and three of length 4; a window
  // of 25 always keeps some values.
  for (int i = 0; i < 6; ++i) w[100 + i] = MissingValue;                                    // an empty window
  const double fractions[] = {0.1, 0.9};
  for (int len : {1, 4, 6, 25}) {
    const size_t count = w.size() - len + 1;
    Vec mn(count), mx(count), med(count), iqr(count), f1(count), f2(count);
    // Fractiles are written through one array per fraction, in the order of the fractions.
    double* const fr[] = {f1.data(), f2.data()};
    MovingOrderOutputs out;
    out.minimum = mn.data();
    out.maximum = mx.data();
    out.median = med.data();
    out.iqr = iqr.data();
    out.fractions = fractions;
    out.fractionCount = 2;
    out.fractiles = fr;
    MovingOrderStatistics(w.data(), static_cast<int64_t>(w.size()), len, out);
    for (size_t i = 0; i < count; ++i) {
      Vec v;
      for (size_t j = i; j < i + len; ++j)
        if (IsValidValue(w[j])) v.push_back(w[j]);
      std::sort(v.begin(), v.end());
      const auto c = static_cast<int32_t>(v.size());
      if (c == 0) {
        for (double got : {mn[i], mx[i], med[i], iqr[i], f1[i]}) EXPECT_FALSE(IsValidValue(got)) << i;
        continue;
      }
      EXPECT_EQ(mn[i], v.front()) << i;
      EXPECT_EQ(mx[i], v.back()) << i;
      // Equality is exact because the expected value applies the same interpolation to the same
      // sorted values; a moving result that rounded differently would fail.
      EXPECT_EQ(med[i], FractileFromSorted(v.data(), c, 0.5)) << i;
      EXPECT_EQ(iqr[i], FractileFromSorted(v.data(), c, 0.75) - FractileFromSorted(v.data(), c, 0.25)) << i;
      EXPECT_EQ(f1[i], FractileFromSorted(v.data(), c, 0.1)) << i;
      EXPECT_EQ(f2[i], FractileFromSorted(v.data(), c, 0.9)) << i;
    }
  }
}

}  // namespace
