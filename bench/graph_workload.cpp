// The graph engine's workloads as one process each, timed by
// bench/time_programs.py against gnuplot drawing the same plot:
//
//   graph_workload series N OUT         GRAPH's record order for one series of N entries
//   graph_workload contour N LEVELS OUT the contour lines of an N x N grid at LEVELS levels
//
// The recording is made in memory and then written to OUT.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "graphics/compose/compose.h"
#include "graphics/record/recorder.h"
#include "tests/graphics/graph_order.h"

namespace {
void SeriesGraph(int32_t n) {
  std::vector<double> x(static_cast<size_t>(n));
  for (int32_t t = 0; t < n; ++t) x[t] = std::sin(t * 0.001) * 100.0 + std::cos(t * 0.37) * 10.0;
  GraphSetup setup;
  setup.first = 1;
  setup.last = n;
  setup.series.push_back({EntryValues{x.data(), 1, n}, 1, n});
  setup.styles = {1};
  CalendarScheme quarterly;
  quarterly.base = 0;
  quarterly.kind = kFreqPerYear;
  quarterly.param = 4;
  quarterly.start_year = 1900;
  quarterly.start_period = 1;
  RecordOneSeriesGraph(setup, quarterly, "Series", "X");
}

void ContourGraph(int32_t n, int32_t levels) {
  std::vector<double> x(static_cast<size_t>(n)), f(static_cast<size_t>(n) * n), z(static_cast<size_t>(levels));
  for (int32_t i = 0; i < n; ++i) x[i] = -3.0 + 6.0 * i / (n - 1);
  double lo = INFINITY, hi = -INFINITY;
  for (int32_t j = 0; j < n; ++j)
    for (int32_t i = 0; i < n; ++i) {
      const double v = std::sin(x[i]) * std::cos(x[j]) + 0.1 * x[i];
      f[i + static_cast<size_t>(n) * j] = v;
      lo = std::min(lo, v);
      hi = std::max(hi, v);
    }
  for (int32_t k = 0; k < levels; ++k) z[k] = lo + (k + 1) * (hi - lo) / (levels + 1);
  GraphAxisMap map;
  GraphAxisMapInit(&map, 0, 65535, x.front(), x.back(), false);
  StartRecording(0, 0);
  VgrWriteContours(x.data(), x.data(), n, n, f.data(), z.data(), levels, map, map);
  FinishRecording();
}
}  // namespace

int main(int argc, char** argv) {
  const bool series = argc == 4 && std::strcmp(argv[1], "series") == 0;
  const bool contour = argc == 5 && std::strcmp(argv[1], "contour") == 0;
  if (!series && !contour) {
    std::fputs("usage: graph_workload series N OUT | contour N LEVELS OUT\n", stderr);
    return 2;
  }
  const int32_t n = std::atoi(argv[2]);
  if (series && n > 0) SeriesGraph(n);
  if (contour && n > 1) ContourGraph(n, std::max(1, std::atoi(argv[3])));
  std::FILE* out = std::fopen(argv[argc - 1], "wb");
  if (!out) return 1;
  const std::vector<uint8_t>& bytes = RecordingBytes();
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
  return std::fclose(out) == 0 && ok ? 0 : 1;
}
