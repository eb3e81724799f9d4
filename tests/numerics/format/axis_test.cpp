#include "numerics/format/axis.h"

#include <gtest/gtest.h>

#include "core/base/missing.h"

namespace {

TEST(PickAxisTickStep, PenaltiesOfTheLayouts) {
  AxisScale axis;
  // 0..10 in 4 labels: step 0.5, labels every 5 steps, no extra room.
  EXPECT_EQ(PickAxisTickStep(0, 10, 4, axis, false), 0);
  EXPECT_DOUBLE_EQ(axis.step, 0.5);
  EXPECT_EQ(axis.first_tick, 0);
  EXPECT_EQ(axis.steps_per_label, 5);
  EXPECT_EQ(axis.labels, 4);
  // 0..10 in 5 labels: five steps a label with five spare steps beats four steps a label.
  EXPECT_EQ(PickAxisTickStep(0, 10, 5, axis, false), 6);
  EXPECT_EQ(axis.steps_per_label, 5);
  EXPECT_EQ(axis.labels, 5);
  // Integer steps never go below 1.
  EXPECT_EQ(PickAxisTickStep(0, 3, 3, axis, true), 0);
  EXPECT_DOUBLE_EQ(axis.step, 1.0);
  EXPECT_EQ(axis.steps_per_label, 1);
  EXPECT_EQ(PickAxisTickStep(1, 1, 3, axis, false), kAxisNoLayout);
}

TEST(PickAxisScale, ChoosesTheLowestScore) {
  AxisScale axis;
  PickAxisScale(0, 10, 4, 6, axis, false);
  EXPECT_EQ(axis.labels, 4);
  EXPECT_DOUBLE_EQ(axis.step, 0.5);
  EXPECT_EQ(axis.steps_per_label, 5);
  double lower, upper;
  GetAxisRange(axis, &lower, &upper);
  EXPECT_DOUBLE_EQ(lower, 0.0);
  EXPECT_DOUBLE_EQ(upper, 10.0);
  EXPECT_EQ(MakeAxisLabelFormat(axis), "%4.1lf");
}

TEST(PickAxisScale, EqualEndsAreWidened) {
  AxisScale axis;
  PickAxisScale(3, 3, 4, 6, axis, false);
  double lower, upper;
  GetAxisRange(axis, &lower, &upper);
  EXPECT_DOUBLE_EQ(lower, 2.0);
  EXPECT_DOUBLE_EQ(upper, 4.0);
}

TEST(PickAxisScale, LogAxes) {
  AxisScale axis;
  axis.log_base = 10;
  PickAxisScale(-1, 100, 3, 5, axis, false);
  EXPECT_EQ(axis.log_base, 1.0);  // a non-positive minimum falls back to linear
  double lower, upper;
  GetAxisRange(axis, &lower, &upper);
  EXPECT_LE(lower, -1.0);
  EXPECT_GE(upper, 100.0);

  AxisScale log_axis;
  log_axis.log_base = 10;
  PickAxisScale(2, 900, 3, 5, log_axis, false);
  EXPECT_EQ(log_axis.log_base, 10.0);
  EXPECT_GE(log_axis.step, 1.0);  // whole exponents
  GetAxisRange(log_axis, &lower, &upper);
  EXPECT_DOUBLE_EQ(lower, 1.0);
  EXPECT_DOUBLE_EQ(upper, 1000.0);
}

TEST(CountHistogramBins, ValueAtTheTopStaysInTheLastBin) {
  AxisScale axis;
  axis.step = 0.5;
  axis.first_tick = 0;
  axis.steps_per_label = 5;
  axis.labels = 4;  // bins of 2.5 from 0 to 10
  const double values[] = {0, 2.4, 2.5, 9.99, 10, -0.1, 10.5, MissingValue};
  int counts[5] = {-1, -1, -1, -1, 99};
  EXPECT_EQ(CountHistogramBins(axis, values, 8, counts), 2);
  EXPECT_EQ(counts[0], 2);
  EXPECT_EQ(counts[1], 1);
  EXPECT_EQ(counts[2], 0);
  EXPECT_EQ(counts[3], 2);
  EXPECT_EQ(counts[4], 99);  // nothing written past the bins
}

}  // namespace
