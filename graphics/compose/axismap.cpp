/*
 * Turns data values and entry numbers into picture positions. GraphAxisMapInit reduces the range
 * to an origin and a scale, which GraphAxisMapValue applies to each value; entry maps use integer
 * arithmetic instead.
 */
#include "graphics/compose/axismap.h"

#include <algorithm>
#include <cmath>

#include "core/base/missing.h"

namespace {
constexpr int64_t kEntryAxisStart = 3276;
constexpr int64_t kEntryAxisSpan = 58984;
}  // namespace

void GraphAxisMapInit(GraphAxisMap* map, int32_t low, int32_t high, double min, double max, bool log) {
  map->low = low;
  map->high = high;
  map->min = min;
  map->max = max;
  map->log = log;
  map->origin = log ? std::log(min) : min;
  const double range = log ? std::log(max) - std::log(min) : max - min;
  map->scale = 0.0;
  if ((!log || (min > 0 && max > 0)) && std::isfinite(range) && range != 0.0) {
    // Fraction of the full width per data unit: 0 to 10 over the whole picture gives 0.1, so 2.5
    // lands at 16383. It is negative when high lies below low.
    const double scale = (static_cast<double>(high - low) / 65535.0) / range;
    if (std::isfinite(scale)) map->scale = scale;
  }
}

int32_t GraphAxisMapValue(double value, const GraphAxisMap& map) {
  // Sorted because std::clamp needs its bounds in order, and a map may run downwards.
  const double lo = std::min(map.low, map.high), hi = std::max(map.low, map.high);
  if (map.scale == 0.0 || !std::isfinite(value) || (map.log && !(value > 0))) return map.low;
  const double t = ((map.log ? std::log(value) : value) - map.origin) * map.scale;
  const double p = std::trunc(t * 65535.0) + map.low;
  if (!std::isfinite(p)) return map.low;
  return static_cast<int32_t>(std::clamp(p, lo, hi));
}

bool GraphAxisInside(double value, const GraphAxisMap& map) {
  return IsValidValue(value) && map.min <= value && value <= map.max;
}

EntryAxisMap MakeEntryAxisMap(int32_t first, int32_t last) {
  EntryAxisMap m;
  m.first = first;
  // At least 1, so an empty range cannot cause a division by zero.
  m.count = std::max<int64_t>(1, int64_t{last} - first + 1);
  m.span = kEntryAxisSpan;
  // Halving both keeps the slot width nearly the same: 50000 entries become 25000 over a span of
  // 29492.
  while (m.count > 30000) {
    m.count /= 2;
    m.span /= 2;
  }
  return m;
}

int32_t EntrySlotStart(const EntryAxisMap& map, int64_t entry) {
  return static_cast<int32_t>(std::clamp<int64_t>(kEntryAxisStart + (entry - map.first) * map.span / map.count, 0, 65535));
}

int32_t EntryCentre(const EntryAxisMap& map, int64_t entry) {
  return (EntrySlotStart(map, entry) + EntrySlotStart(map, entry + 1)) / 2;
}
