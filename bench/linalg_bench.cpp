// Cross product and Cholesky of a 1,000,000 x 10 regressor matrix, and the
// inverse of a 500 x 500 symmetric matrix.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "numerics/linalg/dense.h"
#include "numerics/linalg/factor.h"

namespace {

// Times the packed symmetric kernels on random data with fixed seeds, so every run works on the
// same numbers. Two benchmarks share one regressor matrix, built on first use before their timed
// loops start; the third builds its own square matrix. Results go through DoNotOptimize so the
// compiler cannot drop the work.
constexpr int32_t kRows = 1000000, kCols = 10;

const std::vector<double>& Regressors() {
  static const std::vector<double> x = [] {
    std::vector<double> v(static_cast<size_t>(kRows) * kCols);
    std::mt19937_64 rng(42);
    std::normal_distribution<double> z;
    for (double& e : v) e = z(rng);
    // Storage is column by column, so the first kRows elements are the whole first regressor.
    for (int32_t r = 0; r < kRows; ++r) v[r] = 1.0;  // constant
    return v;
  }();
  return x;
}

// Reads the 80 MB matrix once per call: the figure to watch is bytes/second.
void BM_CrossProduct(benchmark::State& state) {
  const std::vector<double>& x = Regressors();
  std::vector<double> xx(PackedSize(kCols));
  for (auto _ : state) {
    PackedColumnCrossProducts(x.data(), x.data(), xx.data(), kRows, kCols);
    benchmark::DoNotOptimize(xx.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(x.size() * sizeof(double)));
}
BENCHMARK(BM_CrossProduct)->Unit(benchmark::kMillisecond);

void BM_CrossProductCholesky(benchmark::State& state) {
  const std::vector<double>& x = Regressors();
  std::vector<double> xx(PackedSize(kCols));
  for (auto _ : state) {
    // The cross products are rebuilt on every pass because the inversion works in the same buffer;
    // timing therefore covers both steps.
    PackedColumnCrossProducts(x.data(), x.data(), xx.data(), kRows, kCols);
    double log_det;
    const int32_t rank = PackedCholeskyInvert(xx.data(), kCols, 0, &log_det, nullptr);
    benchmark::DoNotOptimize(rank);
    benchmark::DoNotOptimize(xx.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(x.size() * sizeof(double)));
}
BENCHMARK(BM_CrossProductCholesky)->Unit(benchmark::kMillisecond);

void BM_SymmetricInverse500(benchmark::State& state) {
  constexpr int32_t n = 500;
  std::vector<double> b(static_cast<size_t>(n) * n), s(PackedSize(n)), work(PackedSize(n));
  std::mt19937_64 rng(7);
  std::uniform_real_distribution<double> u(-1, 1);
  for (double& e : b) e = u(rng);
  // B'B is symmetric, and with 500 random columns of 500 rows it is almost surely of full rank.
  PackedColumnCrossProducts(b.data(), b.data(), s.data(), n, n);
  for (auto _ : state) {
    // Each pass inverts a fresh copy of s. The sizes match, so the assignment copies without
    // allocating, but the copy is part of the measured time.
    work = s;
    const int32_t rank = PackedCholeskyInvert(work.data(), n, 2, nullptr, nullptr);
    benchmark::DoNotOptimize(rank);
    benchmark::DoNotOptimize(work.data());
  }
}
BENCHMARK(BM_SymmetricInverse500)->Unit(benchmark::kMillisecond);

}  // namespace
