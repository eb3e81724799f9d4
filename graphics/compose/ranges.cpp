/*
 * Decides which entries of a series count and finds the value ranges of a graph from them.
 * GraphComputeDataRange asks GraphValueCounts about single entries, while the scatter ranges hand
 * whole slices and the mask to SeriesMinMax. Where nothing is found, a range is set to 0..0 and
 * the result is false.
 */
#include <algorithm>

#include "core/base/missing.h"
#include "core/workspace/ranges.h"
#include "graphics/compose/compose.h"
#include "numerics/regression/rows.h"

// The entry must lie in both the slice and the graph, pass the mask if there is one, and hold a
// valid value. The output is written only on success.
bool GraphValueCounts(const GraphSetup& setup, const GraphSeriesSlice& slice, int64_t entry, double* value) {
  if (entry < slice.first || entry > slice.last || entry < setup.first || entry > setup.last) return false;
  if (setup.mask) {
    const uint8_t* m = setup.mask.At(entry);
    if (m == nullptr || *m == 0) return false;
  }
  const double* v = slice.values.At(entry);
  if (v == nullptr || !IsValidValue(*v)) return false;
  *value = *v;
  return true;
}

int32_t GraphStyleNumber(const GraphSetup& setup, size_t series) {
  // Without a style given, series 0 gets number 1, series 1 number 2, and so on.
  return series < setup.styles.size() ? setup.styles[series] : static_cast<int32_t>(series + 1);
}

bool GraphComputeDataRange(const GraphSetup& setup, double* min, double* max) {
  bool any = false;
  double lo = 0.0, hi = 0.0;
  const auto take = [&](double v) {
    // The first value sets both ends, so the initial zeros never widen the range.
    if (!any || v < lo) lo = v;
    if (!any || v > hi) hi = v;
    any = true;
  };
  if (setup.style == 4) {
    // Stacked bars: each entry's total, 0 for an entry where nothing counts.
    bool counted = false;
    for (int64_t e = setup.first; e <= setup.last; ++e) {
      double total = 0.0, v = 0.0;
      for (const GraphSeriesSlice& s : setup.series)
        if (GraphValueCounts(setup, s, e, &v)) {
          total += v;
          counted = true;
        }
      take(total);
    }
    // The totals of empty entries are taken too, so any can't tell whether a real value was found;
    // counted does. Zero is brought into the lower end: totals 3 and 7 give 0..7.
    if (counted) {
      *min = std::min(lo, 0.0);
      *max = hi;
      return true;
    }
  } else {
    double v = 0.0;
    for (const GraphSeriesSlice& s : setup.series)
      for (int64_t e = std::max(setup.first, s.first); e <= std::min(setup.last, s.last); ++e)
        if (GraphValueCounts(setup, s, e, &v)) take(v);
    if (any) {
      *min = lo;
      *max = hi;
      return true;
    }
  }
  *min = *max = 0.0;
  return false;
}

namespace {
// The extremes of the slices' values over their own ranges, joined.
bool SlicesMinMax(const GraphSetup& setup, const std::vector<GraphSeriesSlice>& slices, double* min, double* max) {
  bool any = false;
  for (const GraphSeriesSlice& s : slices) {
    EntryRange range;
    range.first = s.first;
    range.last = s.last;
    range.mask = setup.mask;
    double lo = 0.0, hi = 0.0;
    // A slice without a result is passed over, so its placeholder zeros don't enter the joined
    // range.
    if (!SeriesMinMax(s.values, &range, &lo, &hi)) continue;
    *min = any ? std::min(*min, lo) : lo;
    *max = any ? std::max(*max, hi) : hi;
    any = true;
  }
  if (!any) *min = *max = 0.0;
  return any;
}
}  // namespace

bool GraphComputeScatterRanges(const GraphSetup& setup, double* xmin, double* xmax, double* ymin, double* ymax,
                               bool bars) {
  const bool x = SlicesMinMax(setup, setup.series, xmin, xmax);
  const bool y = SlicesMinMax(setup, setup.second, ymin, ymax);
  if (bars) {
    int64_t points = 0;
    for (const GraphSeriesSlice& s : setup.series) points = std::max<int64_t>(points, int64_t{s.last} - s.first + 1);
    if (points > 1) {
      // Leaves room for half a bar at each side: x from 0 to 10 with 6 points gives 10 / (2 * 5) =
      // 1, so -1..11. One point is excluded above to avoid dividing by zero.
      const double half = (*xmax - *xmin) / (2.0 * static_cast<double>(points - 1));
      *xmin -= half;
      *xmax += half;
    }
  }
  return x && y;
}
