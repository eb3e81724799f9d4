// What the readers of outside data bases share: the values of the series
// being read, handed to the import engine one by one.
#pragma once
#include <cstddef>
#include <vector>

struct OutsideValues {
  std::vector<double> values;
  size_t cursor = 0;
  double value = 0;
  void Clear() {
    values.clear();
    cursor = 0;
  }
};

// The reader callbacks over the values: each item is the next value (a real),
// and a value equal to the MIS code reads as missing.
void InstallOutsideValueReader(OutsideValues* values);
