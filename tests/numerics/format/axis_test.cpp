#include "numerics/format/axis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "core/base/missing.h"
#include "core/base/output.h"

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

// Label j as the graph writes it: the picture applied by the output engine.
std::string AxisLabelText(const AxisScale& axis, const std::string& picture, int j) {
  const double interval = axis.step * axis.steps_per_label;
  double v = axis.step * axis.first_tick + j * interval;
  if (std::fabs(v) <= 1e-12 * interval) v = 0;
  if (axis.log_base > 1) v = std::pow(axis.log_base, v);
  return FormatToString(picture.c_str(), v);
}

TEST(MakeAxisLabelFormat, EveryLabelReadsBackAsItsValue) {
  // Labels keep the fixed form while it carries the step; where the label
  // width would cut the decimals that make the step, the general form.
  const struct {
    double lo, hi, log_base;
    bool general;
  } cases[] = {
      {0, 10, 1, false},          {0.0001, 0.0009, 1, false}, {-3.5, 2.25, 1, false},
      {1e-9, 1e-8, 1, true},      {-4e-11, 7e-11, 1, true},   {12345678, 12345679, 1, true},
      {1e-9, 1e-6, 10, true},     {2, 900, 10, false},
  };
  for (const auto& c : cases) {
    AxisScale axis;
    axis.log_base = c.log_base;
    PickAxisScale(c.lo, c.hi, 3, 9, axis, false);
    const std::string picture = MakeAxisLabelFormat(axis);
    EXPECT_EQ(picture.back() == 'g', c.general) << c.lo << " " << c.hi << ": " << picture;
    const double interval = axis.step * axis.steps_per_label;
    for (int j = 0; j <= axis.labels; ++j) {
      double v = axis.step * axis.first_tick + j * interval;
      if (std::fabs(v) <= 1e-12 * interval) v = 0;
      if (axis.log_base > 1) v = std::pow(axis.log_base, v);
      const std::string text = AxisLabelText(axis, picture, j);
      EXPECT_NEAR(std::strtod(text.c_str(), nullptr), v, 1e-12 * std::fabs(v))
          << c.lo << " " << c.hi << ": label " << j << " \"" << text << "\" with " << picture;
    }
  }
  // The small labels of a graph of 1E-9 to 1E-8: each one its own, in the
  // exponent form.
  AxisScale tiny;
  PickAxisScale(1e-9, 1e-8, 3, 9, tiny, false);
  const std::string picture = MakeAxisLabelFormat(tiny);
  EXPECT_EQ(AxisLabelText(tiny, picture, 1), "     2e-09") << picture;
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
