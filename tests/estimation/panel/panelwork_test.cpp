#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/base/missing.h"
#include "estimation/panel/panelwork.h"
#include "tests/estimation/estimation_fixture.h"

namespace {

using PanelWorkTest = EstimationTest;

// 3 individuals x 4 periods; entry 7 (individual 2, period 3) is missing
// when asked.
struct Panel {
  std::vector<double> values = {3, 5, 4, 8, 1, 2, 6, 3, 9, 7, 8, 12};
  EntryRange range;
  PanelWork work;
  EntryValues data;
  explicit Panel(bool hole) {
    range.first = 1;
    range.last = 12;
    range.defaultsPending = false;
    data.base = values.data();
    data.first = 1;
    data.last = 12;
    if (hole) {
      RangeAllocMask(&range);
      range.mask[7] = 0;
    }
    PanelWorkInit(&work, 4, &range, true);
    work.columnData = data;
  }
  double Within2(int sweeps = 2000) const {  // two-way within sum of squares by alternating projections
    std::vector<double> r(12);
    for (int t = 1; t <= 12; ++t) r[t - 1] = values[t - 1];
    for (int s = 0; s < sweeps; ++s)
      for (int byBlock = 0; byBlock < 2; ++byBlock) {
        std::vector<double> sum(4, 0.0), n(4, 0.0);
        for (int t = 1; t <= 12; ++t) {
          if (!RangeUsesEntry(&range, t)) continue;
          const int g = byBlock ? (t - 1) / 4 : (t - 1) % 4;
          sum[g] += r[t - 1];
          n[g] += 1;
        }
        for (int t = 1; t <= 12; ++t) {
          const int g = byBlock ? (t - 1) / 4 : (t - 1) % 4;
          if (RangeUsesEntry(&range, t)) r[t - 1] -= sum[g] / n[g];
        }
      }
    double ss = 0;
    for (int t = 1; t <= 12; ++t)
      if (RangeUsesEntry(&range, t)) ss += r[t - 1] * r[t - 1];
    return ss;
  }
};

TEST_F(PanelWorkTest, DiffuseFilterGivesTheWithinSums) {
  for (bool hole : {false, true}) {
    Panel p(hole);
    PanelGroupMeans(p.data, &p.work, &p.range);
    PanelAnovaStats A, B;
    PanelAnovaDecomposition(p.data, true, p.work, &p.range, true, A);
    PanelAnovaDecomposition(p.data, false, p.work, &p.range, true, B);
    // One-way: one diffuse step per individual, the within sum of squares.
    EffectsFilterAlloc(1, &p.work, kEffectsIndividual);
    EffectsFilterReset(&p.work, 1.0, MissingValue, MissingValue);
    EffectsFilterPass(&p.work, &p.range);
    EXPECT_EQ(p.work.diffuseCount, 3);
    EXPECT_NEAR(p.work.crossProducts[0], A[kAnovaWithinSS], 1e-12 * A[kAnovaWithinSS]);
    // Both: N + L - 1 effects absorbed; balanced, the closed form agrees.
    EffectsFilterAlloc(1, &p.work, kEffectsBoth);
    EffectsFilterReset(&p.work, 1.0, MissingValue, MissingValue);
    EffectsFilterPass(&p.work, &p.range);
    EXPECT_EQ(p.work.diffuseCount, 6) << hole;
    EXPECT_NEAR(p.work.crossProducts[0], p.Within2(), 1e-10) << hole;
    EXPECT_EQ(PanelIsBalanced(p.work, &p.range), !hole);
    if (!hole) { EXPECT_NEAR(p.work.crossProducts[0], A[kAnovaWithinSS] - B[kAnovaBetweenSS], 1e-10); }
  }
}

TEST_F(PanelWorkTest, RandomEffectsFilterIsGls) {
  // One-way with known variances: per individual of n entries
  // log det = (n - 1) log s2 + log(s2 + n v) and
  // y'Omega^-1 y = (sum y^2 - v / (s2 + n v) (sum y)^2) / s2.
  Panel p(true);
  const double s2 = 2.0, v = 3.0;
  EffectsFilterAlloc(1, &p.work, kEffectsIndividual);
  EffectsFilterReset(&p.work, s2, v, MissingValue);
  EXPECT_TRUE(p.work.hasDiffuse);  // the time variance is missing
  EffectsFilterReset(&p.work, s2, v, 0.0);
  EffectsFilterPass(&p.work, &p.range);
  double logdet = 0, quad = 0;
  for (int b = 0; b < 3; ++b) {
    double n = 0, sy = 0, syy = 0;
    for (int t = 4 * b + 1; t <= 4 * b + 4; ++t)
      if (RangeUsesEntry(&p.range, t)) {
        n += 1;
        sy += p.values[t - 1];
        syy += p.values[t - 1] * p.values[t - 1];
      }
    logdet += (n - 1) * std::log(s2) + std::log(s2 + n * v);
    quad += (syy - v / (s2 + n * v) * sy * sy) / s2;
  }
  EXPECT_EQ(p.work.diffuseCount, 0);
  EXPECT_NEAR(p.work.logDet, logdet, 1e-12);
  EXPECT_NEAR(p.work.crossProducts[0], quad, 1e-12);
}

TEST_F(PanelWorkTest, BalanceAndGroupVariances) {
  Panel p(true);
  // The missing period 3 of individual 2 is dropped for everyone.
  PanelBalanceMask(p.work, &p.range);
  EXPECT_TRUE(PanelIsBalanced(p.work, &p.range));
  EXPECT_EQ(RangeCountEntries(&p.range), 9);
  // A range from mid-block without a mask is unbalanced.
  EntryRange shifted{};
  shifted.first = 2;
  shifted.last = 12;
  EXPECT_FALSE(PanelIsBalanced(p.work, &shifted));
  // A group without spread is left out of the test and its degrees.
  p.values = {1, 1, 1, 1, 1, 2, 6, 3, 9, 7, 8, 12};
  Panel q(false);
  q.values = p.values;
  q.data.base = q.values.data();
  PanelGroupMeans(q.data, &q.work, &q.range);
  double stat = 0;
  int32_t df = 0;
  const std::vector<double> v = PanelGroupVariances(q.data, true, q.work, &q.range, &stat, &df);
  EXPECT_EQ(df, 1);
  EXPECT_EQ(v[0], 0.0);
  const double s1 = v[1], s3 = v[2];
  EXPECT_NEAR(stat, 8 * std::log((s1 + s3) / 2) - 4 * std::log(s1) - 4 * std::log(s3), 1e-12);
}

}  // namespace
