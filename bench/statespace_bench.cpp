// The state-space engine on long series: filter and smoother of a local level
// (exact diffuse start) over 1,000,000 entries, and the Hodrick-Prescott trend
// of 100,000 entries. bench/statespace_reference.py times statsmodels on the
// same problems for comparison.
//
// Each run takes its stores (some 40 MB for the local level) from the pool
// and gives them back, so the system hands out fresh pages every time; where
// a page fault is dear (a virtual machine) that dominates. The WarmMemory runs
// keep freed memory in the process (glibc only) to show the engine's own time.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "core/base/mem.h"
#include "core/workspace/ranges.h"
#include "numerics/random/random.h"
#include "numerics/timeseries/statespace.h"

namespace {

// A random walk plus noise (level variance 1, noise variance 4).
EntryValues LocalLevelData(EntryRange* range) {
  EntryValues y = AllocSeriesVector(range);
  std::mt19937_64 rng(7);
  std::normal_distribution<double> z;
  double level = 0;
  for (int32_t t = range->first; t <= range->last; ++t) {
    level += z(rng);
    y[t] = level + 2 * z(rng);
  }
  return y;
}

void KeepFreedMemory() {
#ifdef __GLIBC__
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
#endif
}

void BM_LocalLevelFilterAndSmoother(benchmark::State& state) {
  MemInitialize(32768);
  const int32_t T = static_cast<int32_t>(state.range(0));
  EntryRange range;
  range.first = 1;
  range.last = T;
  EntryValues y = LocalLevelData(&range);
  static const double one = 1.0, sv = 4.0;
  // The output series exist before the run, as a user's series do.
  TimeVaryingMatrix states = AllocTimeVaryingMatrix(1, T, 1), vars = AllocTimeVaryingMatrix(1, T, 1);
  for (auto _ : state) {
    MemPushTemp();
    DlmModel m;
    DlmModelInit(&m, 1, 0, 1, 1);
    m.src.A = m.src.C = m.src.SW = ConstantSource(&one);
    m.src.SV = ConstantSource(&sv);
    m.src.Y = DlmSource{SeriesValueFetch, &y};
    m.diffuse_order = 1;
    m.first_counted = 1;
    m.out.states = StoreSource(&states);
    m.out.state_variances = StoreSource(&vars);
    DlmSmoother(&m, &range);
    benchmark::DoNotOptimize(m.loglik);
    benchmark::DoNotOptimize(states.data);
    MemPopTemp();
  }
  state.SetItemsProcessed(state.iterations() * T);
  MemTerminate();
}
BENCHMARK(BM_LocalLevelFilterAndSmoother)->Arg(1000000)->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_HodrickPrescottTrend(benchmark::State& state) {
  MemInitialize(32768);
  const int32_t T = static_cast<int32_t>(state.range(0));
  EntryRange range;
  range.first = 1;
  range.last = T;
  EntryValues y = LocalLevelData(&range), trend = AllocSeriesVector(&range);
  for (auto _ : state) {
    HodrickPrescottTrend(y, trend, &range, 1600);
    benchmark::DoNotOptimize(trend.base);
  }
  state.SetItemsProcessed(state.iterations() * T);
  MemTerminate();
}
BENCHMARK(BM_HodrickPrescottTrend)->Arg(100000)->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_LocalLevelFilterAndSmoother_WarmMemory(benchmark::State& state) {
  KeepFreedMemory();
  BM_LocalLevelFilterAndSmoother(state);
}
BENCHMARK(BM_LocalLevelFilterAndSmoother_WarmMemory)->Arg(1000000)->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_HodrickPrescottTrend_WarmMemory(benchmark::State& state) {
  KeepFreedMemory();
  BM_HodrickPrescottTrend(state);
}
BENCHMARK(BM_HodrickPrescottTrend_WarmMemory)->Arg(100000)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
