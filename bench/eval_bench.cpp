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
void BM_ScalarExpression(benchmark::State& state) {
  static const bool ready = [] {
    MemInitialize(32768);
    SeriesTableInit();
    DefineReservedNames();
    return true;
  }();
  (void)ready;
  *static_cast<double*>(FindOrCreateVariable("X", 2)) = 1.5;
  *static_cast<double*>(FindOrCreateVariable("Y", 2)) = 6.0;
  std::vector<int64_t> code;
  {
    ExprTextInput input("X*2.0+Y/3.0-1.0\n");
    CompileExpression(11, kCtxLast);
    code = CurrentExpressionCode();
  }
  PrepareCodeBlock(code.data());
  double sum = 0.0;
  for (auto _ : state) {
    RunExpression(code.data());
    sum += EvalResultCell()->d;
  }
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ScalarExpression);
}  // namespace
