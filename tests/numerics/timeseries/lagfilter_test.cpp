// Lag filter builders against their published weights, and the appliers:
// missing terms, the end rules, fractional differences and detrending.
#include "numerics/timeseries/lagfilter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <vector>

#include "core/base/mem.h"
#include "core/base/missing.h"
#include "core/workspace/ranges.h"

namespace {
using Vec = std::vector<double>;

// Checks the lag filter builders against known weights, and the appliers against sums worked by
// hand or written out in the test. A builder returns a LagFilter whose parallel lags and weights
// are compared term by term; an applier reads one vector and writes another through View, over the
// entries that Range names. Entries count from 1 and vector elements from 0, so y[4] is entry 5. A
// positive lag reaches back and a negative one forward: lag -1 at entry 2 is entry 3.
class LagFilters : public ::testing::Test {
 protected:
  void SetUp() override { MemInitialize(32768); }
  void TearDown() override { MemTerminate(); }
};

double Sum(const LagFilter& f) { return std::accumulate(f.weights, f.weights + f.count, 0.0); }

EntryRange Range(int32_t first, int32_t last) {
  EntryRange r;
  r.first = first;
  r.last = last;
  r.defaultsPending = false;
  return r;
}
// Entry-indexed view of v from entry 1.
EntryValues View(Vec& v) { return EntryValues{v.data(), 1, static_cast<int32_t>(v.size())}; }

// (1 - L)(1 - L^12) multiplies out to 1 - L - L^12 + L^13. The seasonal factor's terms run
// fastest, so the lags come out as 0, 12, 1, 13, unsorted; code that needs the span has to read
// smallest and largest.
TEST_F(LagFilters, DifferenceFilterOrdersTermsRegularThenSeasonal) {
  const LagFilter f = MakeDifferenceFilter(1, 1, 12);
  ASSERT_EQ(f.count, 4);
  const int32_t lags[] = {0, 12, 1, 13};
  const double weights[] = {1, -1, -1, 1};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(f.lags[i], lags[i]);
    EXPECT_EQ(f.weights[i], weights[i]);
  }
  EXPECT_EQ(f.smallest, 0);
  EXPECT_EQ(f.largest, 13);
  const LagFilter g = MakeDifferenceFilter(2, 0, 4);  // 1 - 2L + L^2
  EXPECT_EQ(g.count, 3);
  EXPECT_EQ(g.weights[1], -2.0);
  EXPECT_EQ(g.largest, 2);
}

TEST_F(LagFilters, HendersonThirteenIsThePublishedTable) {
  const LagFilter f = HendersonFilter(13);
  ASSERT_EQ(f.count, 13);
  // Rounded to five decimals, hence the tolerance of half a unit in the fifth. The thirteen
  // rounded weights add up to 1.00002, so the 1e-14 check on the sum below can pass with unrounded
  // weights alone.
  const double half[] = {-0.01935, -0.02786, 0, 0.06549, 0.14736, 0.21434, 0.24006};
  for (int i = 0; i < 7; ++i) {
    EXPECT_NEAR(f.weights[i], half[i], 5e-6) << i;
    EXPECT_DOUBLE_EQ(f.weights[i], f.weights[12 - i]);
    EXPECT_EQ(f.lags[i], i - 6);
  }
  EXPECT_NEAR(Sum(f), 1.0, 1e-14);
  EXPECT_NEAR(Sum(HendersonFilter(23)), 1.0, 1e-14);
}

TEST_F(LagFilters, AveragesSumToOne) {
  for (int32_t k : {15, 21}) {
    const LagFilter s = SpencerFilter(k);
    EXPECT_EQ(s.count, k);
    EXPECT_NEAR(Sum(s), 1.0, 1e-15) << k;
    EXPECT_EQ(s.smallest, -(k / 2));
    EXPECT_DOUBLE_EQ(s.weights[k / 2], k == 15 ? 74.0 / 320 : 60.0 / 350);
  }
  const LagFilter c = CenteredMovingAverageFilter(12, 1);
  ASSERT_EQ(c.count, 13);
  EXPECT_NEAR(Sum(c), 1.0, 1e-15);
  // An even span has no middle entry, so thirteen terms are used and the two ends carry half
  // weight: 11/12 + 2/24 = 1.
  EXPECT_DOUBLE_EQ(c.weights[0], 1.0 / 24);
  EXPECT_DOUBLE_EQ(c.weights[12], 1.0 / 24);
  EXPECT_DOUBLE_EQ(c.weights[6], 1.0 / 12);
  EXPECT_EQ(c.smallest, -6);
  const LagFilter three = CenteredMovingAverageFilter(3, 1);
  ASSERT_EQ(three.count, 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(three.lags[i], i - 1);
    EXPECT_DOUBLE_EQ(three.weights[i], 1.0 / 3);
  }
  // 3 x 3: weights 1, 2, 3, 2, 1 over 9.
  const LagFilter nine = CenteredMovingAverageFilter(3, 3);
  ASSERT_EQ(nine.count, 5);
  EXPECT_DOUBLE_EQ(nine.weights[1], 2.0 / 9);
  const LagFilter e = EqualWeightFilter(0);
  EXPECT_EQ(e.count, 1);
  EXPECT_EQ(e.weights[0], 1.0);
}

TEST_F(LagFilters, MissingTermsGiveNaOrAreAdjusted) {
  Vec x = {1, 2, MissingValue, 4, 5, 6};
  Vec y(6, 0.0);
  const LagFilter f = CenteredMovingAverageFilter(3, 1);
  EntryRange r = Range(1, 6);
  // Entries 2, 3 and 4 touch the missing entry 3. Entry 5 is the first with three present terms:
  // (4 + 5 + 6) / 3 = 5.
  ApplyLagFilter(View(x), View(y), &r, f);
  EXPECT_FALSE(IsValidValue(y[0]));  // source entry 0 is outside storage
  EXPECT_FALSE(IsValidValue(y[1]));
  EXPECT_FALSE(IsValidValue(y[3]));
  EXPECT_DOUBLE_EQ(y[4], 5.0);
  // Rescaled: the present weights scaled to sum 1.
  ApplyLagFilterAdjusted(View(x), View(y), &r, f, kFilterEndRescale, 3.5);
  // Entry 1 has two of its three terms, whose weights of 1/3 become 1/2: (1 + 2) / 2 = 1.5. Entry
  // 4 gives (4 + 5) / 2 in the same way.
  EXPECT_DOUBLE_EQ(y[0], 1.5);
  EXPECT_DOUBLE_EQ(y[1], 1.5);
  EXPECT_DOUBLE_EQ(y[3], 4.5);
  EXPECT_DOUBLE_EQ(y[5], 5.5);
  // Truncated: the partial sum.
  ApplyLagFilterAdjusted(View(x), View(y), &r, f, kFilterEndTruncate, 3.5);
  EXPECT_DOUBLE_EQ(y[0], 1.0);
  // Replicated: lag 1's weight moves to lag 0 at entry 1 (1 + 1/3 + ...).
  ApplyLagFilterAdjusted(View(x), View(y), &r, f, kFilterEndReplicate, 3.5);
  EXPECT_DOUBLE_EQ(y[0], (2.0 * 1 + 2) / 3);
  // Entry 2 lacks lag -1 (entry 3) and lag 1 is present: equal distances
  // from lag -1 are lag 0 only.
  EXPECT_DOUBLE_EQ(y[1], (1.0 + 2 * 2) / 3);
}

TEST_F(LagFilters, MseRuleGivesWeightsSummingToOneNearTheOld) {
  const LagFilter f = HendersonFilter(13);
  // Lags 3 to 6 are left out, as at the third entry of a series, which has two predecessors.
  // f.lags[i] is i - 6, so the first nine weights of f belong to these nine lags.
  const int32_t lags[] = {-6, -5, -4, -3, -2, -1, 0, 1, 2};
  Vec w(f.weights, f.weights + 9);
  ASSERT_TRUE(AdjustFilterWeights(f, lags, w.data(), 9, kFilterEndMse, 3.5));
  EXPECT_NEAR(std::accumulate(w.begin(), w.end(), 0.0), 1.0, 1e-13);
  // The stationarity of the solution: x - w0 + D l (l.x) + mu = 0 for a
  // common mu, so the residual of each term, less the first's, is zero.
  const double D = 4.0 / (M_PI * 3.5 * 3.5);
  double lx = 0.0;
  for (int i = 0; i < 9; ++i) lx += lags[i] * w[i];
  const double mu0 = -(w[0] - f.weights[0] + D * lags[0] * lx);
  for (int i = 1; i < 9; ++i) EXPECT_NEAR(-(w[i] - f.weights[i] + D * lags[i] * lx), mu0, 1e-13) << i;
}

TEST_F(LagFilters, FractionalDifferenceIsTheTruncatedExpansion) {
  Vec x = {1, 2, 3, 4, 5, 6, 7, 8};
  Vec y(8, 0.0);
  EntryRange r = Range(1, 8);
  FractionalDifference(View(x), View(y), &r, 0.4, 0.0);
  // The weights follow pi_k = pi_(k-1) (k - 1 - d) / k, that is 1, -0.4, -0.12 and so on. Entry 3
  // is 3 - 0.4 * 2 - 0.12 * 1 = 2.08; terms before entry 1 are dropped.
  const double want[] = {1, 1.6, 2.08, 2.496, 2.8704, 3.214848, 3.5363328, 3.83944704};
  for (int i = 0; i < 8; ++i) EXPECT_NEAR(y[i], want[i], 1e-14) << i;
  FractionalDifference(View(x), View(y), &r, 0.0, 0.0);
  EXPECT_EQ(y, x);
  // d = 1 is the first difference from the start.
  FractionalDifference(View(x), View(x), &r, 1.0, 0.0);
  EXPECT_EQ(x, Vec({1, 1, 1, 1, 1, 1, 1, 1}));
}

TEST_F(LagFilters, LongFractionalDifferenceByTransformMatchesTheSum) {
  const int32_t N = 3000;
  Vec x(N), y(N);
  for (int32_t i = 0; i < N; ++i) x[i] = std::sin(0.01 * i) + 0.001 * i;
  EntryRange r = Range(1, N);
  FractionalDifference(View(x), View(y), &r, -0.3 + 1.0, 0.0);
  const double d = 0.7;
  Vec pi(N);
  pi[0] = 1.0;
  for (int32_t k = 1; k < N; ++k) pi[k] = pi[k - 1] * (k - 1 - d) / k;
  for (int32_t t : {0, 1, 17, 1500, N - 1}) {
    long double s = 0;
    for (int32_t k = 0; k <= t; ++k) s += static_cast<long double>(pi[k]) * x[t - k];
    EXPECT_NEAR(y[t], static_cast<double>(s), 1e-12) << t;
  }
}

TEST_F(LagFilters, RemovingTrendAndSeasonalsLeavesTheNoise) {
  const int32_t N = 24;
  Vec x(N), y(N);
  const double season[4] = {3, -1, 2, 0.5};
  for (int32_t i = 0; i < N; ++i) x[i] = 10 + 0.25 * i + season[i % 4];
  EntryRange r = Range(1, N);
  // Six whole seasons of a line plus a four-entry pattern are fitted exactly by trend and
  // seasonals, so the residuals are zero up to rounding.
  RemoveTrendAndSeasonal(View(x), View(y), &r, 4, true);
  for (int32_t i = 0; i < N; ++i) EXPECT_NEAR(y[i], 0.0, 1e-12) << i;
  RemoveTrendAndSeasonal(View(x), View(y), &r, 1, false);
  const double mean = std::accumulate(x.begin(), x.end(), 0.0) / N;
  EXPECT_NEAR(y[5], x[5] - mean, 1e-12);
  // A missing value stays missing and is left out of the fit.
  x[3] = MissingValue;
  RemoveTrendAndSeasonal(View(x), View(y), &r, 4, true);
  EXPECT_FALSE(IsValidValue(y[3]));
  // Entry 5 is still zero because the remaining 23 values lie exactly on the line and pattern.
  EXPECT_NEAR(y[4], 0.0, 1e-12);
}

}  // namespace
