/*
 * Checks that tab stops are measured through a virtual hook, laid out as running positions, and
 * outlive a reset of the permanent memory pool.
 */
#include <gtest/gtest.h>

#include "core/base/mem.h"
#include "framework/model/tabstops.h"

namespace {
// Width: size + 1 characters of the kind's width (kind - '0' units).
class DigitStops : public ETabStops {
 public:
  int32_t MeasureStop(int kind, int32_t size) override { return (size + 1) * (kind - '0'); }
};

TEST(TabStops, LayoutGivesRunningPositions) {
  DigitStops stops;
  stops.AddStop('2', 4, tab::kRight);
  stops.AddStop('1', 0, tab::kDecimal);
  stops.AddStop('3', 1, tab::kLeft);
  // Widths by MeasureStop: (4 + 1) * 2 = 10, (0 + 1) * 1 = 1 and (1 + 1) * 3 = 6, so the stops end
  // at 10, 11 and 17.
  EXPECT_EQ(stops.LayoutStops(), 10 + 1 + 6);
  int32_t left = -1, right = -1;
  EXPECT_EQ(stops.GetStop(1, &left, &right), tab::kDecimal);
  EXPECT_EQ(left, 10);
  EXPECT_EQ(right, 11);
  EXPECT_EQ(stops.GetStop(2, &left, &right), tab::kLeft);
  EXPECT_EQ(right, 17);
  // An index past the last stop or below 0 answers kNoStop.
  EXPECT_EQ(stops.GetStop(3, &left, &right), tab::kNoStop);
  EXPECT_EQ(stops.GetStop(-1, &left, &right), tab::kNoStop);
  stops.ClearStops();
  EXPECT_EQ(stops.StopCount(), 0);
  EXPECT_EQ(stops.LayoutStops(), 0);
  // The base measures nothing.
  ETabStops plain;
  plain.AddStop('0', 10, tab::kCentred);
  EXPECT_EQ(plain.LayoutStops(), 0);
}

TEST(TabStops, SurviveTheInterpretersPoolReset) {
  DigitStops stops;
  for (int i = 0; i < 300; ++i) stops.AddStop('1', i, tab::kLeft);
  MemFreePermAll(false);
  stops.AddStop('1', 0, tab::kLeft);
  EXPECT_EQ(stops.StopCount(), 301);
  // The 300th stop, added before the reset, must still hold its size.
  EXPECT_EQ(stops.Stop(299).size, 299);
}
}  // namespace
