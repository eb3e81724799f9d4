/*
 * Pure size arithmetic for printing and copying a graph, plus the counter behind new window
 * titles. Products are formed in 64 bits before dividing, so large sizes do not overflow on the
 * way.
 */
#include "app/model/graphwindow.h"

#include <cstdio>

namespace {
constexpr int32_t kPageWidth = 720, kPageHeight = 576;
constexpr int32_t kHundredthsPerInch = 2540;
}  // namespace

GraphBox GraphPrintBox(int32_t printable_width, int32_t printable_height) {
  GraphBox box;
  if (printable_width <= 0 || printable_height <= 0) return box;
  // Cross-multiplying compares the proportions without rounding. An area of 1000 x 500 is too wide
  // (576000 > 360000), so the height rules: 625 x 500 with left 187. For 600 x 800 the width rules
  // and gives 600 x 480 at left 0.
  if (int64_t{printable_width} * kPageHeight > int64_t{printable_height} * kPageWidth) {
    box.height = printable_height;
    box.width = static_cast<int32_t>(int64_t{printable_height} * kPageWidth / kPageHeight);
    box.left = (printable_width - box.width) / 2;
  } else {
    box.width = printable_width;
    box.height = static_cast<int32_t>(int64_t{printable_width} * kPageHeight / kPageWidth);
  }
  return box;
}

GraphSize GraphMetafileFrame(int32_t view_width, int32_t view_height, int pixels_per_inch_x, int pixels_per_inch_y) {
  if (view_width <= 0 || pixels_per_inch_x <= 0 || pixels_per_inch_y <= 0) return GraphSize{15240, 10160};
  return GraphSize{static_cast<int32_t>(int64_t{view_width} * kHundredthsPerInch / pixels_per_inch_x),
                   static_cast<int32_t>(int64_t{view_height} * kHundredthsPerInch / pixels_per_inch_y)};
}

GraphSize GraphFixedProportions(int32_t view_width, int32_t view_height, int pixels_per_inch_x,
                                int pixels_per_inch_y) {
  return GraphSize{static_cast<int32_t>(int64_t{view_width} * pixels_per_inch_y),
                   static_cast<int32_t>(int64_t{view_height} * pixels_per_inch_x)};
}

std::string GraphWindowTitles::Next() {
  if (name_.empty()) name_ = "Graph";
  char number[16];
  // Two digits are a minimum: the titles run ".01", ".02" and, after ".99", ".100".
  std::snprintf(number, sizeof number, ".%02d", counter_);
  ++counter_;
  return name_ + number;
}
