// The workspace that in-process benchmarks of instructions run in: a series
// of normal draws, with the instruction tables registered first.
#pragma once
#include <cstdint>
#include <random>

#include "core/base/mem.h"
#include "core/program/params.h"
#include "core/workspace/ranges.h"
#include "core/workspace/reserved.h"
#include "core/workspace/series.h"

// Starts the workspace, runs the registration and fills series X over
// entries 1..entries with N(100, 15^2) draws (seed 1).
inline SeriesRecord* BenchSeries(int32_t entries, void (*register_instructions)()) {
  MemInitialize(32768);
  SeriesTableInit();
  DefineReservedNames();
  CreateParameterSlots();
  register_instructions();
  SeriesRecord* s = SeriesFindOrCreateByName("X");
  EntryRange range;
  RangeInitUnset(&range);
  range.first = 1;
  range.last = entries;
  const EntryValues v = SeriesPrepareWrite(s, &range).As<double>();
  std::mt19937_64 gen(1);
  std::normal_distribution<double> normal(100.0, 15.0);
  for (int32_t t = 1; t <= entries; ++t) v[t] = normal(gen);
  return s;
}
