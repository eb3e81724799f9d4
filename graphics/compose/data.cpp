/*
 * Writes a graph's data as picture positions: series one after another, bars grouped by entry, and
 * scatter pairs entry by entry. GraphValueCounts decides in every case whether a value is
 * recorded, and the setup's maps place it, so they must be initialised first. Values that do not
 * count make the lists vary, so end markers close them. A histogram is rebuilt as a scatter setup
 * and takes the scatter path.
 */
#include <algorithm>
#include <vector>

#include "graphics/compose/compose.h"
#include "graphics/format/graphfile.h"
#include "graphics/record/recorder.h"

namespace {
// Written when 0 lies outside the value axis of a SeriesData record.
constexpr int32_t kNoBaseline = -65536;

// The loops below use the same capped number, so the count in the record matches the series that
// follow.
int32_t Count16(size_t n) { return static_cast<int32_t>(std::min<size_t>(n, INT16_MAX)); }

// The head shared by SeriesData and GroupedData.
void SeriesHead(int opcode, const GraphSetup& setup, int32_t outside_baseline) {
  const GraphAxisMap& map = setup.value_map;
  VgrWriteOpcode(opcode);
  VgrWriteInt16(Count16(setup.series.size()));
  VgrWriteInt32(setup.first);
  VgrWriteInt32(setup.last);
  VgrWriteInt16(setup.style);
  VgrWriteInt16(setup.colour ? 1 : 0);
  VgrWriteInt16(setup.bar_spacing);
  // The fallback for SeriesData lies outside 0..65535 and cannot be mistaken for a position.
  // GroupedData passes 0, which equals a real baseline at position 0.
  VgrWriteInt32(GraphAxisInside(0.0, map) ? GraphAxisMapValue(0.0, map) : outside_baseline);
}

// Bytes of one pair per series and entry.
void ReserveFor(const GraphSetup& setup, size_t series, size_t pair_bytes) {
  const int64_t entries = std::max<int64_t>(0, int64_t{setup.last} - setup.first + 1);
  // The cap limits only the space reserved ahead, not the entries written.
  ReserveRecording(static_cast<size_t>(std::min<int64_t>(entries, int64_t{1} << 24)) * series * pair_bytes);
}
}  // namespace

void VgrWriteSeriesData(const GraphSetup& setup) {
  SeriesHead(gop::SeriesData, setup, kNoBaseline);
  const size_t n = static_cast<size_t>(Count16(setup.series.size()));
  // Six bytes are a 32-bit entry number and a 16-bit position.
  ReserveFor(setup, n, 6);
  for (size_t s = 0; s < n; ++s) {
    const GraphSeriesSlice& slice = setup.series[s];
    VgrWriteInt16(GraphStyleNumber(setup, s));
    double v = 0.0;
    // Runs over the overlap of both ranges. The 64-bit counter can pass a last entry of INT32_MAX,
    // where a 32-bit one would overflow.
    for (int64_t e = std::max(setup.first, slice.first); e <= std::min(setup.last, slice.last); ++e) {
      if (!GraphValueCounts(setup, slice, e, &v)) continue;
      // Entries that do not count are left out, so the entry number is what shows a gap.
      VgrWriteInt32(static_cast<int32_t>(e));
      VgrWriteInt16(GraphAxisMapValue(v, setup.value_map));
    }
    VgrWriteInt32(-1);
  }
}

void VgrWriteHistogram(const AxisScale& bins, const int* counts, const GraphAxisMap& x_map,
                       const GraphAxisMap& y_map, bool colour) {
  const int32_t n = std::max(bins.labels, 0);
  const double interval = bins.step * bins.steps_per_label;
  const double lower = bins.step * bins.first_tick;
  std::vector<double> centres(static_cast<size_t>(n)), heights(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) {
    // With lower 10 and interval 5 the first centres are 12.5 and 17.5.
    centres[static_cast<size_t>(i)] = lower + (i + 0.5) * interval;
    heights[static_cast<size_t>(i)] = counts[i];
  }
  GraphSetup setup;
  setup.colour = colour;
  setup.scatter = true;
  // Style 4 draws bars and makes the scatter record carry a baseline.
  setup.style = 4;
  setup.first = 1;
  setup.last = n;
  const auto slice = [n](std::vector<double>& v) {
    GraphSeriesSlice s;
    s.values = EntryValues{v.data(), 1, n};
    s.first = 1;
    s.last = n;
    return s;
  };
  setup.series.push_back(slice(centres));
  setup.second.push_back(slice(heights));
  setup.horizontal_map = x_map;
  setup.value_map = y_map;
  VgrWriteScatterData(setup);
}

void VgrWriteBarData(const GraphSetup& setup) {
  SeriesHead(gop::GroupedData, setup, 0);
  const size_t n = static_cast<size_t>(Count16(setup.series.size()));
  for (size_t s = 0; s < n; ++s) VgrWriteInt16(GraphStyleNumber(setup, s));
  for (int64_t e = setup.first; e <= setup.last; ++e) {
    double sum = 0.0, v = 0.0;
    for (size_t s = 0; s < n; ++s) {
      if (!GraphValueCounts(setup, setup.series[s], e, &v)) continue;
      // Stacked bars record running totals: values 2, 3 and 5 are placed at 2, 5 and 10. A series
      // that does not count adds nothing.
      sum += v;
      VgrWriteInt16(static_cast<int32_t>(s));
      VgrWriteInt16(GraphAxisMapValue(setup.style == 4 ? sum : v, setup.value_map));
    }
    // Written even for an entry without values, so the reader can count entries from the first.
    VgrWriteInt16(-1);
  }
}

void VgrWriteScatterData(const GraphSetup& setup) {
  // A series without a partner in the other list is ignored.
  const size_t n = std::min(setup.series.size(), setup.second.size());
  VgrWriteOpcode(gop::ScatterData);
  VgrWriteInt16(setup.style);
  VgrWriteInt16(setup.colour ? 1 : 0);
  VgrWriteInt32(static_cast<int32_t>(std::clamp<int64_t>(int64_t{setup.last} - setup.first + 1, 0, INT32_MAX)));
  VgrWriteInt16(Count16(n));
  // Only these styles have the field, so a reader must look at the style before expecting it.
  if (setup.style >= 4 && setup.style <= 7)
    VgrWriteInt32(GraphAxisInside(0.0, setup.value_map) ? GraphAxisMapValue(0.0, setup.value_map) : 0);
  for (size_t s = 0; s < static_cast<size_t>(Count16(n)); ++s) {
    VgrWriteInt16(GraphStyleNumber(setup, s));
    double x = 0.0, y = 0.0;
    for (int64_t e = setup.first; e <= setup.last; ++e) {
      // Both halves must count. Otherwise -1 holds the entry's place and keeps later pairs in
      // step.
      if (GraphValueCounts(setup, setup.series[s], e, &x) && GraphValueCounts(setup, setup.second[s], e, &y)) {
        VgrWriteInt16(1);
        VgrWriteInt16(GraphAxisMapValue(x, setup.horizontal_map));
        VgrWriteInt16(GraphAxisMapValue(y, setup.value_map));
      } else {
        VgrWriteInt16(-1);
      }
    }
    // Ends the series; 1 and -1 are the marks for a pair and a gap.
    VgrWriteInt16(0);
  }
}
