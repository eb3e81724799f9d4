// Maps from data values and entries to picture positions (0..65535).
//
// A map never divides by zero nor takes the logarithm of a bound at or below
// 0: such a map puts every value at its low end, as it does any value that
// is not finite; positions are clamped to the map's ends before they become
// integers.
#pragma once
#include <cstdint>

struct GraphAxisMap {
  int32_t low = 0;
  int32_t high = 65535;
  double min = 0.0;
  double max = 1.0;
  double origin = 0.0;  // min, or its natural logarithm
  double scale = 0.0;   // 0 for a map that cannot place values
  bool log = false;
};

void GraphAxisMapInit(GraphAxisMap* map, int32_t low, int32_t high, double min, double max, bool log);
int32_t GraphAxisMapValue(double value, const GraphAxisMap& map);
// The value is valid and lies within [min, max].
bool GraphAxisInside(double value, const GraphAxisMap& map);

// Entry positions on a time axis: the entries fill the middle 90 % of the
// width (3276 on); above 30000 entries the count and the span are halved
// until they fit, as the players do.
struct EntryAxisMap {
  int32_t first = 1;
  int64_t count = 1;  // after halving
  int64_t span = 58984;
};
EntryAxisMap MakeEntryAxisMap(int32_t first, int32_t last);
int32_t EntrySlotStart(const EntryAxisMap& map, int64_t entry);
int32_t EntryCentre(const EntryAxisMap& map, int64_t entry);
