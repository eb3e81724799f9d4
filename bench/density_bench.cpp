// DENSITY(TYPE=GAUSSIAN) of 1,000,000 values on the default grid of 100
// points (target: under a second), through the instruction's handler.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>

#include "bench/bench_workspace.h"
#include "core/base/mem.h"
#include "core/program/instable.h"
#include "core/program/options.h"
#include "core/program/params.h"
#include "core/program/progcodes.h"
#include "core/workspace/ranges.h"
#include "core/workspace/reserved.h"
#include "core/workspace/series.h"
#include "instructions/series/correlation.h"
#include "instructions/series/seriessupport.h"

namespace {
// Calls the DENSITY handler directly, without parsing a program line. Series() prepares the
// workspace and the draws once; each iteration then fills in the state that the handler reads,
// namely options, parameter slots and instruction code, and runs it.
constexpr int32_t kEntries = 1000000;

SeriesRecord* Series() {
  static SeriesRecord* x = BenchSeries(kEntries, RegisterCorrelationInstructions);
  return x;
}

void BM_DensityGaussian(benchmark::State& state) {
  SeriesRecord* x = Series();
  SeriesRecord* grid = SeriesFindOrCreateByName("G");
  SeriesRecord* density = SeriesFindOrCreateByName("D");
  // The row is looked up after Series() has registered the instructions, since the table is filled
  // by that registration.
  InstructionRecord& row = InstructionTable()[FindInstructionRowByCode(ins::DEN)];
  const OptionList* list = InstructionOptions(row);
  for (auto _ : state) {
    SetOptionDefaults(list);
    for (size_t i = 0; i < list->size(); ++i)
      if (std::strncmp((*list)[i].name, "TYP", 3) == 0) CurrentOptionBlock()->entries[i] = {3, 0, 1};
    ClearParameterSlots();
    Slot(1).value.p = x;
    Slot(1).type = seriesinstr::kRealSeriesType;
    Slot(4).value.p = grid;
    Slot(4).type = seriesinstr::kRealSeriesType;
    Slot(5).value.p = density;
    Slot(5).type = seriesinstr::kRealSeriesType;
    CurrentInstructionCode = ins::DEN;
    // Temporary memory taken by the handler is released back to this level, so it does not pile up
    // over the iterations.
    const int level = MemPushTemp();
    row.handler();
    MemPopTempTo(level);
  }
  benchmark::DoNotOptimize(SeriesValueAt(density, 50));
  state.SetItemsProcessed(state.iterations() * kEntries);
}

BENCHMARK(BM_DensityGaussian)->Unit(benchmark::kMillisecond);
}  // namespace
