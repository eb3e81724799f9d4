// Transform, generator and distribution costs: FFT lengths of powers of two,
// of mixed small factors and of a prime (the O(n f) general pass), normal and
// gamma draws, and the t and F significance levels behind every test table.
#include <benchmark/benchmark.h>

#include <vector>

#include "numerics/special/distributions.h"
#include "numerics/signal/fft.h"
#include "numerics/random/random.h"

// Times numeric routines in independent functions that allocate their buffers before the timed
// loop and hand results to DoNotOptimize, so the compiler cannot drop the work. The library may
// call a function several times while it settles the iteration count, so the draw benchmarks
// reseed on entry and each call starts from the same seed.
static void BM_FftMixedRadix(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  std::vector<double> re(n), im(n);
  std::vector<Complex> out(n);
  for (auto _ : state) {
    for (int j = 0; j < n; ++j) {
      // The input is rebuilt every iteration because the transform gets writable pointers; this
      // refill counts in the time.
      re[j] = j % 7;
      im[j] = 0.0;
    }
    FftMixedRadix(re.data(), im.data(), out.data(), n);
    benchmark::DoNotOptimize(out.data());
  }
}
// 1024 = 2^10, 1000 = 2^3 * 5^3, 12288 = 2^12 * 3, and 997 is prime.
BENCHMARK(BM_FftMixedRadix)->Arg(1024)->Arg(1000)->Arg(3 * 4096)->Arg(997);

static void BM_DrawStandardNormals(benchmark::State& state) {
  SeedRandomGenerator(1);
  std::vector<double> x(100000);
  for (auto _ : state) {
    DrawStandardNormals(x.data(), static_cast<int64_t>(x.size()));
    benchmark::DoNotOptimize(x.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(x.size()));
}
BENCHMARK(BM_DrawStandardNormals);

static void BM_DrawGammas(benchmark::State& state) {
  SeedRandomGenerator(1);
  std::vector<double> x(100000);
  // Arguments are integers, so shapes come in tenths: 5 gives 0.5 and 35 gives 3.5, one on each
  // side of 1.
  const double shape = state.range(0) / 10.0;
  for (auto _ : state) {
    DrawGammas(x.data(), static_cast<int64_t>(x.size()), shape);
    benchmark::DoNotOptimize(x.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(x.size()));
}
BENCHMARK(BM_DrawGammas)->Arg(5)->Arg(35);

static void BM_SignificanceLevels(benchmark::State& state) {
  double sum = 0.0;
  for (auto _ : state) {
    for (int i = 1; i <= 100; ++i) {
      // The statistic runs from 0.05 to 5.0.
      sum += TTestSignificance(i * 0.05, 25.0) + FTestSignificance(i * 0.05, 4.0, 60.0);
    }
  }
  benchmark::DoNotOptimize(sum);
  // 100 t and 100 F levels an iteration.
  state.SetItemsProcessed(state.iterations() * 200);
}
BENCHMARK(BM_SignificanceLevels);

static void BM_InverseChiSquared(benchmark::State& state) {
  double sum = 0.0;
  for (auto _ : state) sum += InverseChiSquared(0.05, 7.0);
  benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_InverseChiSquared);
