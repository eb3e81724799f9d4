/*
 * Writes the drawing records for shading, grid lines, shade bands, straight lines and box plots.
 * Data values pass through GraphAxisMapValue to become positions, and lines or bands that span the
 * plot run from 0 to 65535 across it. The line and band writers skip missing values. Shading is
 * written as entry offsets from the first entry instead of positions.
 */
#include <algorithm>
#include <cmath>

#include "core/base/missing.h"
#include "graphics/compose/compose.h"
#include "graphics/format/graphfile.h"
#include "graphics/record/recorder.h"
#include "numerics/stats/sort.h"

namespace {
bool Marks(const EntryValues& series, int64_t entry) {
  const double* v = series.At(entry);
  return v != nullptr && IsValidValue(*v) && *v != 0.0;
}

void Segment(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  VgrWriteMoveTo(x0, y0);
  VgrWriteLineTo(x1, y1);
  VgrWriteStrokePath();
}
}  // namespace

// Writes two lists, each closed by -1: half-open runs of shaded offsets, then single offsets for
// grid lines. With first 10, last 15 and entries 12 and 13 shaded, the run is written as 2 4.
void VgrWriteShading(const EntryValues& grid, const EntryValues& shade, int32_t first, int32_t last) {
  VgrWriteOpcode(gop::Shading);
  const int64_t n = int64_t{last} - first + 1;
  if (shade) {
    int64_t start = -1;
    for (int64_t i = 0; i < n; ++i) {
      const bool on = Marks(shade, first + i);
      if (on && start < 0) start = i;
      if (!on && start >= 0) {
        VgrWriteInt32(static_cast<int32_t>(start));
        VgrWriteInt32(static_cast<int32_t>(i));
        start = -1;
      }
    }
    // A run still open at the last entry has no unmarked entry to close it, so it ends at n.
    if (start >= 0) {
      VgrWriteInt32(static_cast<int32_t>(start));
      VgrWriteInt32(static_cast<int32_t>(n));
    }
  }
  // Written even without a shade series, because the reader looks for the end of the first list
  // before it starts the second.
  VgrWriteInt32(-1);
  if (grid)
    for (int64_t i = 0; i < n; ++i)
      if (Marks(grid, first + i)) VgrWriteInt32(static_cast<int32_t>(i));
  VgrWriteInt32(-1);
}

void VgrWriteGridLines(bool vertical, const double* values, int32_t count, const GraphAxisMap& map) {
  VgrWriteGridMark();
  for (int32_t i = 0; i < count; ++i) {
    if (!IsValidValue(values[i])) continue;
    const int32_t p = GraphAxisMapValue(values[i], map);
    if (vertical)
      Segment(p, 0, p, 65535);
    else
      Segment(0, p, 65535, p);
  }
}

void VgrWriteShadeBands(bool vertical, const double* rows, int32_t count, const GraphAxisMap& map) {
  VgrWriteShadeMark();
  for (int32_t i = 0; i < count; ++i) {
    // The lower and upper edges lie in two consecutive rows of count values: with count 3, band 1
    // runs from rows[1] to rows[4].
    const double a = rows[i], b = rows[count + i];
    if (!IsValidValue(a) || !IsValidValue(b)) continue;
    const int32_t p = GraphAxisMapValue(a, map), q = GraphAxisMapValue(b, map);
    if (vertical)
      VgrWriteRectangle(p, 0, q, 65535);
    else
      VgrWriteRectangle(0, p, 65535, q);
  }
}

// Draws y = a + b * x for each pair, with the intercepts in the first row and the slopes in the
// second.
void VgrWriteStraightLines(const double* rows, int32_t count, const GraphAxisMap& x_map, const GraphAxisMap& y_map) {
  const double xmin = x_map.min, xmax = x_map.max, ymin = y_map.min, ymax = y_map.max;
  for (int32_t i = 0; i < count; ++i) {
    const double a = rows[i], b = rows[count + i];
    if (!IsValidValue(a) || !IsValidValue(b)) continue;
    double x0 = xmin, y0 = a, x1 = xmax, y1 = a;
    if (b == 0.0) {
      if (a < ymin || a > ymax) continue;
    } else {
      // Each end where the line leaves the plot: at its side, or where it
      // crosses the bottom or the top.
      const auto clip = [&](double x, double* cx, double* cy) {
        // With both axes 0 to 10, a = -5 and b = 1, the left end has y = -5 and moves to (5, 0),
        // while the right end stays at (10, 5).
        const double y = a + b * x;
        if (y >= ymin && y <= ymax) {
          *cx = x;
          *cy = y;
        } else {
          *cy = y < ymin ? ymin : ymax;
          *cx = (*cy - a) / b;
        }
      };
      clip(xmin, &x0, &y0);
      clip(xmax, &x1, &y1);
      // A line that misses the plot meets the bottom or top outside the x range, so testing one
      // end is enough. With a = 20 and b = 1 on those axes, x0 is -10.
      if (!(x0 >= xmin && x0 <= xmax)) continue;
    }
    VgrWriteGridMark();
    Segment(GraphAxisMapValue(x0, x_map), GraphAxisMapValue(y0, y_map), GraphAxisMapValue(x1, x_map),
            GraphAxisMapValue(y1, y_map));
  }
}

// Expects pointers to the values in ascending order; the quartiles and both whisker loops depend
// on it.
void VgrWriteBoxPlot(const double* const* sorted, int32_t count, int32_t left, int32_t right, const GraphAxisMap& map) {
  if (count < 1) return;
  VgrWriteLineWeight(1);
  const double q1 = FractileFromSortedIndex(sorted, count, 0.25);
  const double q2 = FractileFromSortedIndex(sorted, count, 0.5);
  const double q3 = FractileFromSortedIndex(sorted, count, 0.75);
  const int32_t p1 = GraphAxisMapValue(q1, map), p2 = GraphAxisMapValue(q2, map), p3 = GraphAxisMapValue(q3, map);
  VgrWriteMoveTo(left, p1);
  VgrWriteLineTo(right, p1);
  VgrWriteLineTo(right, p3);
  VgrWriteLineTo(left, p3);
  VgrWriteLineTo(left, p1);
  VgrWriteStrokePath();
  Segment(left, p2, right, p2);

  const double lower_fence = q1 - 1.5 * (q3 - q1), upper_fence = q3 + 1.5 * (q3 - q1);
  // Marks beyond a fence cover the middle quarter of the box: left 0 and right 800 give 300 to
  // 500. The sums are 64-bit so that large positions can't overflow.
  const int32_t x0 = static_cast<int32_t>((5 * int64_t{left} + 3 * int64_t{right}) / 8);
  const int32_t x1 = static_cast<int32_t>((3 * int64_t{left} + 5 * int64_t{right}) / 8);
  const int32_t centre = static_cast<int32_t>((int64_t{left} + right) / 2);
  // Marks for the values beyond a fence; the whisker to the first value within it.
  for (int32_t i = 0; i < count; ++i) {
    const int32_t p = GraphAxisMapValue(*sorted[i], map);
    if (*sorted[i] < lower_fence) {
      Segment(x0, p, x1, p);
      continue;
    }
    // The first value not below the fence is the lowest one within it, so the whisker ends here
    // and the loop stops.
    Segment(left, p, right, p);
    Segment(centre, p, centre, p1);
    break;
  }
  for (int32_t i = count - 1; i >= 0; --i) {
    const int32_t p = GraphAxisMapValue(*sorted[i], map);
    if (*sorted[i] > upper_fence) {
      Segment(x0, p, x1, p);
      continue;
    }
    Segment(left, p, right, p);
    Segment(centre, p, centre, p3);
    break;
  }
}
