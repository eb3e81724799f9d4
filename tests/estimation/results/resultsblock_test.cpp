/*
 * Checks how series and lag pairs become views on the data, how residuals are formed from rows of
 * those views, and how a covariance matrix is built from such pairs. Vectors are indexed by entry
 * number, starting at 1 here. The first test runs in sequence: the views filled at its start feed
 * the row accessors that both residual routines read later.
 */
#include <gtest/gtest.h>

#include "core/base/missing.h"
#include "estimation/results/resultsblock.h"
#include "tests/estimation/estimation_fixture.h"

namespace {

using ResultsBlockTest = EstimationTest;

TEST_F(ResultsBlockTest, DataViewsCarryTheLagAndPseudoSeriesReadTheCallersVectors) {
  SeriesRecord* x = MakeSeries("X", 1, {10, 20, 30, 40});
  const SeriesLagPair pairs[4] = {{0, 0}, {SeriesGetNumber(x), 1}, {kSeriesNumberMvgAvge, 1}, {kSeriesNumberGarchV, 0}};
  EntryValues views[4];
  EntryValues ma = AllocEntryValues(1, 4), v = AllocEntryValues(1, 4);
  for (int32_t t = 1; t <= 4; ++t) ma[t] = -t, v[t] = 100.0 * t;
  GetRegressorDataPointersWithPseudo(pairs, 4, views, ma, v);
  EXPECT_FALSE(views[0]);  // the constant: the caller's 1
  // At lag 1, entry 3 reads x at entry 2, which is 20. Entry 1 would need entry 0, before the data
  // starts, so it is missing.
  EXPECT_EQ(ViewValueAt(views[1], 3), 20.0);
  EXPECT_TRUE(IsMissing(ViewValueAt(views[1], 1)));
  EXPECT_EQ(ViewValueAt(views[2], 3), -2.0);
  EXPECT_EQ(ViewValueAt(views[3], 3), 300.0);
  // Without the vectors the pseudo series are never-missing, hence empty.
  GetRegressorDataPointers(pairs, 4, views);
  EXPECT_FALSE(views[2]);
  EXPECT_EQ(ViewValueAt(views[1], 5), 40.0);

  // Residuals where the accessor delivers a row, missing elsewhere.
  EntryRange range = Range(1, 5);
  RangeAllocMask(&range);
  range.mask[1] = 0;
  RowAccessor accessor;
  RowAccessorInitSeries(&accessor, 2, views, &range);
  EntryValues y = AllocEntryValues(1, 5), u = AllocEntryValues(1, 5);
  for (int32_t t = 1; t <= 5; ++t) y[t] = t;
  const double b[2] = {1.0, 0.5};
  double row[3];
  ComputeResiduals(u, y, &accessor, b, 2, row, &range);
  EXPECT_TRUE(IsMissing(u[1]));
  EXPECT_DOUBLE_EQ(u[2], 2 - (1 + 0.5 * 10));
  // The dependent variable as the last element of the row.
  EntryValues with_y[3] = {views[0], views[1], y};
  RowAccessor three;
  RowAccessorInitSeries(&three, 3, with_y, &range);
  EntryValues u2 = AllocEntryValues(1, 5), y2 = AllocEntryValues(1, 5);
  ComputeResidualsFromRow(u2, y2, &three, b, 2, row, &range);
  EXPECT_TRUE(IsMissing(y2[1]));
  EXPECT_EQ(y2[4], 4.0);
  EXPECT_DOUBLE_EQ(u2[4], u[4]);
}

TEST_F(ResultsBlockTest, RobustCovarianceOfSeriesAboutTheirMeans) {
  SeriesRecord* a = MakeSeries("A", 1, {1, 2, 3, 6});
  SeriesRecord* c = MakeSeries("C", 1, {2, 2, 4, 4});
  const SeriesLagPair pairs[2] = {{SeriesGetNumber(a), 0}, {SeriesGetNumber(c), 0}};
  EntryRange range = Range(1, 4);
  double out[3], means[2];
  ComputeRobustCovariance(out, pairs, 2, &range, means);
  EXPECT_DOUBLE_EQ(means[0], 3.0);
  EXPECT_DOUBLE_EQ(means[1], 3.0);
  // Deviations from the means are -2, -1, 0, 3 and -1, -1, 1, 1. The packed result holds A's
  // variance, the covariance and C's variance, each divided by the 4 entries, not by 3.
  EXPECT_DOUBLE_EQ(out[0], (4 + 1 + 0 + 9) / 4.0);
  EXPECT_DOUBLE_EQ(out[1], (2 + 1 + 0 + 3) / 4.0);
  EXPECT_DOUBLE_EQ(out[2], 1.0);
  ComputeRobustCovariance(out, pairs, 2, &range, nullptr);
  // With no array for the means, nothing is subtracted: these are raw second moments, 50 / 4.
  EXPECT_DOUBLE_EQ(out[0], (1 + 4 + 9 + 36) / 4.0);
}

}  // namespace
