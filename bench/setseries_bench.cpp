// Time per entry of SET Y 1 10000000 = X*2.0+LOG(Z) on allocated series, a run
// of entries at a time and, for comparison, entry by entry.
#include <benchmark/benchmark.h>

#include "core/lang/blockeval.h"
#include "core/lang/evaluator.h"
#include "core/lang/exprcompile.h"
#include "core/lang/exprlex.h"
#include "core/base/mem.h"
#include "core/workspace/ranges.h"
#include "core/workspace/reserved.h"
#include "core/workspace/series.h"
#include "core/workspace/symbols.h"
#include "instructions/functions/builtins.h"
#include "instructions/programming/setseries.h"

namespace {
// Each series holds 10,000,000 doubles, so X, Y and Z together take about 240 MB.
constexpr int32_t kEntries = 10000000;

// Finds or creates the named series and writes scale*t straight into the span prepared for entries
// 1 to kEntries. Starting at t = 1 keeps Z = 2t positive, as LOG(Z) needs.
void Fill(const char* name, double scale) {
  SeriesRecord* s = SeriesFindOrCreateByName(name);
  EntryRange range;
  RangeInitUnset(&range);
  range.first = 1;
  range.last = kEntries;
  SeriesSpan span = SeriesPrepareWrite(s, &range);
  for (int32_t t = 1; t <= kEntries; ++t) *static_cast<double*>(span.At(t)) = scale * t;
}

void RunSet(benchmark::State& state, const char* text, bool runs = true) {
  // The initializer runs on the first call only, so repeated calls and the other benchmarks reuse
  // the same series. Y is filled too, so its storage exists before any timing.
  static const bool ready = [] {
    MemInitialize(32768);
    SeriesTableInit();
    DefineReservedNames();
    RegisterBuiltinFunctions();
    Fill("X", 0.5);
    Fill("Z", 2.0);
    Fill("Y", 0.0);
    return true;
  }();
  (void)ready;
  std::vector<int64_t> code;
  {
    // The per-entry form SET's template compiles (REAL, kept per entry).
    ExprTextInput input(text);
    CompileExpression((4 << 12) | 2, kCtxLast);
    // Held in a local vector because the timed loop runs after the input's block has ended;
    // compiling is not timed.
    code = CurrentExpressionCode();
  }
  SeriesRecord* y = SeriesFindOrCreateByName("Y");
  SetBlockEvaluation(runs);
  for (auto _ : state) {
    EntryRange range;
    RangeInitUnset(&range);
    range.first = 1;
    range.last = kEntries;
    // Neither expression reads Y, so every iteration computes the same values: with LOG, entry 1
    // gets 0.5*2.0+LOG(2).
    SetRealSeriesOverRange(y, range, false, nullptr, code.data());
  }
  // Leaves block evaluation on after a one-by-one run.
  SetBlockEvaluation(true);
  benchmark::DoNotOptimize(SeriesValueAt(y, kEntries));
  state.SetItemsProcessed(state.iterations() * kEntries);
  // Rate with invert gives seconds per entry: 50 ms an iteration is 5e-9, which the console shows
  // as 5n.
  state.counters["ns_per_entry"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * kEntries, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
void BM_SetSeriesEntries(benchmark::State& state) { RunSet(state, "X*2.0+LOG(Z)\n"); }
// The same without the function call: what the loop and the machine cost alone.
void BM_SetSeriesArithmetic(benchmark::State& state) { RunSet(state, "X*2.0+Z\n"); }
void BM_SetSeriesEntriesOneByOne(benchmark::State& state) { RunSet(state, "X*2.0+LOG(Z)\n", false); }
void BM_SetSeriesArithmeticOneByOne(benchmark::State& state) { RunSet(state, "X*2.0+Z\n", false); }
BENCHMARK(BM_SetSeriesEntries)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SetSeriesArithmetic)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SetSeriesEntriesOneByOne)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SetSeriesArithmeticOneByOne)->Unit(benchmark::kMillisecond);
}  // namespace
