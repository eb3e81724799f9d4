// Array assignments on 500 x 500 matrices: the sum written straight into its
// destination, and the product against the bare dense kernel it calls.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "core/base/mem.h"
#include "core/lang/evaluator.h"
#include "core/lang/exprcompile.h"
#include "core/lang/exprhost.h"
#include "core/lang/exprlex.h"
#include "core/workspace/arrays.h"
#include "core/workspace/reserved.h"
#include "core/workspace/series.h"
#include "core/workspace/symbols.h"
#include "instructions/functions/builtins.h"
#include "numerics/linalg/dense.h"

namespace {
// Measures compiled array assignments against the plain matrix product. Ready sets up the
// workspace and the arrays A and B once per process, CompileText turns a line of text into
// prepared code, and RunAssignment runs that code repeatedly. The last benchmark calls the dense
// kernel on ordinary vectors, so its time is the floor for the product assignment.
constexpr int kN = 500;

void Ready() {
  // The static initializer runs once, however often the library calls a benchmark function while
  // choosing its pass count.
  static const bool ready = [] {
    MemInitialize(262144);
    SeriesTableInit();
    DefineReservedNames();
    RegisterBuiltinFunctions();
    for (const char* name : {"A", "B"}) {
      void* a = FindOrCreateVariable(name, 0x22);
      HostDimensionArray(a, kN, kN);
      for (int j = 1; j <= kN; ++j)
        for (int i = 1; i <= kN; ++i) {
          // Subscripts start at 1, so the divisor is at least 2: element (1,1) is 0.5 and
          // (500,500) is 0.001.
          const double d = 1.0 / (i + j);
          std::memcpy(HostArrayElement(a, i, j), &d, sizeof d);
        }
    }
    return true;
  }();
  (void)ready;
}

std::vector<int64_t> CompileText(const char* text) {
  ExprTextInput input(text);
  CompileExpression(11, kCtxLast);
  std::vector<int64_t> code = CurrentExpressionCode();
  // Preparation gets the address of this vector's buffer. Returning the vector moves or elides it,
  // so the caller runs the same buffer.
  PrepareCodeBlock(code.data());
  return code;
}

void RunAssignment(benchmark::State& state, const char* text) {
  Ready();
  std::vector<int64_t> code = CompileText(text);
  const int64_t before = WorkArraysMade();
  for (auto _ : state) {
    RunExpression(code.data());
    state.PauseTiming();
    // Temporary memory is released after every pass so it cannot pile up, with the clock stopped
    // to keep that out of the result.
    MemFreeTemp();
    state.ResumeTiming();
  }
  // An average over the passes: 200 more work arrays after 100 passes gives 2.
  state.counters["work_arrays_per_run"] =
      static_cast<double>(WorkArraysMade() - before) / static_cast<double>(state.iterations());
}

void BM_SumIntoDestination(benchmark::State& state) { RunAssignment(state, "A = A + B\n"); }
BENCHMARK(BM_SumIntoDestination)->Unit(benchmark::kMicrosecond);

void BM_ProductAssigned(benchmark::State& state) { RunAssignment(state, "A = A * B\n"); }
BENCHMARK(BM_ProductAssigned)->Unit(benchmark::kMillisecond);

void BM_DenseMatMulAlone(benchmark::State& state) {
  std::vector<double> a(size_t(kN) * kN), b(a.size()), c(a.size());
  for (size_t k = 0; k < a.size(); ++k) {
    // The added 2 and 3 keep the divisors above zero; a runs from 1/2 down to 1/998.
    a[k] = 1.0 / double(k % 997 + 2);
    b[k] = 1.0 / double(k % 991 + 3);
  }
  for (auto _ : state) {
    DenseMatMul(a.data(), b.data(), c.data(), kN, kN, kN);
    benchmark::DoNotOptimize(c.data());
  }
}
BENCHMARK(BM_DenseMatMulAlone)->Unit(benchmark::kMillisecond);
}  // namespace
