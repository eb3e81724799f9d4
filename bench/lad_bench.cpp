// Least absolute deviations by simplex pivoting: T = 10,000 and 50,000
// observations, k = 5 (a constant and four normal regressors), t(3) errors.
// BM_QuantregBr times R quantreg's rq(method = "br") on the same data in the
// same run (the fit alone, measured inside R); it is skipped when Rscript or
// quantreg is missing.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "core/base/mem.h"
#include "numerics/optim/lad.h"
#include "numerics/optim/optim.h"

namespace {

constexpr int32_t kRegressors = 5;

// T x (k + 1), column-major, y last: y = 1 + x1 - x2 + 0.5 x3 + 2 x4 + t(3).
const std::vector<double>& Data(int32_t T) {
  static std::map<int32_t, std::vector<double>> cache;
  std::vector<double>& d = cache[T];
  if (d.empty()) {
    d.resize(static_cast<size_t>(T) * (kRegressors + 1));
    std::mt19937_64 rng(20240501);
    std::normal_distribution<double> z;
    std::student_t_distribution<double> t3(3.0);
    const double beta[kRegressors] = {1, 1, -1, 0.5, 2};
    for (int32_t i = 0; i < T; ++i) {
      double y = t3(rng);
      for (int32_t j = 0; j < kRegressors; ++j) {
        const double x = j == 0 ? 1.0 : z(rng);
        d[i + static_cast<size_t>(j) * T] = x;
        y += beta[j] * x;
      }
      d[i + static_cast<size_t>(kRegressors) * T] = y;
    }
  }
  return d;
}

void BM_LadSimplex(benchmark::State& state) {
  const int32_t T = static_cast<int32_t>(state.range(0));
  const std::vector<double>& data = Data(T);
  int32_t iterations = 0;
  for (auto _ : state) {
    MemPushTemp();
    NonlinOptContext c;
    NonlinOptInit(&c, kRegressors, false);
    c.settings.iteration_limit = 100000;
    double* tableau = nullptr;
    benchmark::DoNotOptimize(QuantileRegressionSimplex(data.data(), T, kRegressors, &tableau, 0.5, &c));
    iterations = c.iterations;
    MemPopTemp();
  }
  state.counters["pivots"] = iterations;
}
BENCHMARK(BM_LadSimplex)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

// The fit time that R reports for rq(method = "br"), in seconds, or -1.
double QuantregSeconds(int32_t T) {
  const std::vector<double>& data = Data(T);
  const std::filesystem::path csv =
      std::filesystem::temp_directory_path() / ("molv_lad_bench_" + std::to_string(T) + ".csv");
  {
    std::ofstream out(csv);
    out << "x0,x1,x2,x3,x4,y\n";
    out.precision(17);
    for (int32_t i = 0; i < T; ++i) {
      for (int32_t j = 0; j <= kRegressors; ++j) out << (j ? "," : "") << data[i + static_cast<size_t>(j) * T];
      out << "\n";
    }
  }
  const std::string command =
      "Rscript -e 'suppressMessages(library(quantreg)); d <- read.csv(\"" + csv.string() +
      "\"); f <- function() rq(y ~ x1 + x2 + x3 + x4, data = d, method = \"br\"); invisible(f()); "
      "cat(system.time(f())[[\"elapsed\"]])' 2>/dev/null";
  double seconds = -1;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    if (std::fscanf(pipe, "%lf", &seconds) != 1) seconds = -1;
    pclose(pipe);
  }
  std::filesystem::remove(csv);
  return seconds;
}

void BM_QuantregBr(benchmark::State& state) {
  const double seconds = QuantregSeconds(static_cast<int32_t>(state.range(0)));
  for (auto _ : state) {
    if (seconds < 0) {
      state.SkipWithError("Rscript with quantreg not available");
      break;
    }
    state.SetIterationTime(seconds);
  }
}
BENCHMARK(BM_QuantregBr)->Arg(10000)->Arg(50000)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
