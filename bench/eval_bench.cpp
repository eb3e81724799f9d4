// Time of one evaluation of a compiled scalar expression over REAL variables.
#include <benchmark/benchmark.h>

#include "core/lang/evaluator.h"
#include "core/lang/exprcompile.h"
#include "core/lang/exprlex.h"
#include "core/base/mem.h"
#include "core/workspace/reserved.h"
#include "core/workspace/series.h"
#include "core/workspace/symbols.h"

namespace {
// Compiles text as one expression over REAL X, Y, S and INTEGER I.
std::vector<int64_t> CompiledBlock(const char* text) {
  static const bool ready = [] {
    MemInitialize(32768);
    SeriesTableInit();
    DefineReservedNames();
    return true;
  }();
  (void)ready;
  *static_cast<double*>(FindOrCreateVariable("X", 2)) = 1.5;
  *static_cast<double*>(FindOrCreateVariable("Y", 2)) = 6.0;
  *static_cast<double*>(FindOrCreateVariable("S", 2)) = 0.0;
  *static_cast<int32_t*>(FindOrCreateVariable("I", 1)) = 3;
  std::vector<int64_t> code;
  ExprTextInput input(text);
  CompileExpression(11, kCtxLast);
  code = CurrentExpressionCode();
  PrepareCodeBlock(code.data());
  return code;
}

void BM_ScalarExpression(benchmark::State& state) {
  std::vector<int64_t> code = CompiledBlock("X*2.0+Y/3.0-1.0\n");
  double sum = 0.0;
  for (auto _ : state) {
    RunExpression(code.data());
    sum += EvalResultCell()->d;
  }
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ScalarExpression);

// The scalar loop's statement: a store of a sum with a converted INTEGER.
void BM_ScalarStatement(benchmark::State& state) {
  std::vector<int64_t> code = CompiledBlock("S = S + I*0.5\n");
  for (auto _ : state) RunExpression(code.data());
  benchmark::DoNotOptimize(*static_cast<double*>(FindOrCreateVariable("S", 2)));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ScalarStatement);
}  // namespace
