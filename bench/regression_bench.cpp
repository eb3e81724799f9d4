// Extended-precision cross products of 1,000,000 rows of 10 series read
// through a series row accessor, against the plain double kernel on the same
// columns. The target: the extended sums within 4x of the plain kernel.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "core/workspace/ranges.h"
#include "numerics/linalg/dense.h"
#include "numerics/regression/rows.h"

namespace {

constexpr int32_t kRows = 1000000, kCols = 10;

// Fills the data once, on the first call, from a fixed seed, so both benchmarks sum the same
// numbers. Columns lie one after another: row r of column c, both from 0, is element c * 1000000 +
// r.
const std::vector<double>& Columns() {
  static const std::vector<double> x = [] {
    std::vector<double> v(static_cast<size_t>(kRows) * kCols);
    std::mt19937_64 rng(42);
    std::normal_distribution<double> z;
    for (double& e : v) e = z(rng);
    return v;
  }();
  return x;
}

void BM_PlainCrossProducts(benchmark::State& state) {
  const std::vector<double>& x = Columns();
  std::vector<double> xx(PackedSize(kCols));
  for (auto _ : state) {
    PackedColumnCrossProducts(x.data(), x.data(), xx.data(), kRows, kCols);
    benchmark::DoNotOptimize(xx.data());
    // Makes the compiler treat the sums as read from memory, so no pass can be dropped as repeated
    // work.
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_PlainCrossProducts)->Unit(benchmark::kMillisecond);

void BM_ExtendedCrossProducts(benchmark::State& state) {
  const std::vector<double>& x = Columns();
  std::vector<EntryValues> views(kCols);
  // Each view points into the shared data without copying it; column 3 starts at element
  // 3,000,000. The const_cast only fits the field's type: a write through a view would change the
  // input of the other benchmark.
  for (int32_t c = 0; c < kCols; ++c)
    views[c] = EntryValues{const_cast<double*>(x.data()) + static_cast<size_t>(c) * kRows, 1, kRows};
  EntryRange range;
  range.first = 1;
  range.last = kRows;
  RowAccessor acc;
  // Set up once before the loop, so building the views is not timed.
  RowAccessorInitSeries(&acc, kCols, views.data(), &range);
  std::vector<double> hi(PackedSize(kCols)), lo(PackedSize(kCols)), row(kCols);
  for (auto _ : state) {
    ExtendedCrossProducts(hi.data(), lo.data(), nullptr, nullptr, nullptr, &acc, EntryValues{}, kCols, row.data(),
                          &range);
    benchmark::DoNotOptimize(hi.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ExtendedCrossProducts)->Unit(benchmark::kMillisecond);

}  // namespace
