// STATISTICS(FRACTILES) and MVSTATS(SPAN=50,MEAN=..,VARIANCE=..) over
// 10,000,000 entries (target: under a second each).
//
// The in-process benchmarks run the instructions' handlers on a series of
// the workspace; the program benchmarks run them through the molvw32 program
// beside this benchmark, against a baseline program that only builds the
// series, so that the instruction's time is the difference.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <utility>

#include "core/program/instable.h"
#include "bench/bench_workspace.h"
#include "core/base/mem.h"
#include "core/program/options.h"
#include "core/program/params.h"
#include "core/program/progcodes.h"
#include "core/workspace/ranges.h"
#include "core/workspace/reserved.h"
#include "core/workspace/series.h"
#include "instructions/series/seriessupport.h"
#include "instructions/series/seriestrans.h"

#include "bench_process.h"

namespace {
constexpr int32_t kEntries = 10000000;

SeriesRecord* Series() {
  static SeriesRecord* x = BenchSeries(kEntries, RegisterSeriesInstructions);
  return x;
}

// Runs the instruction of the code on series X with the options given by
// name, as the dispatcher would after parsing "NAME(options) X".
void RunInstruction(int32_t code, std::initializer_list<std::pair<const char*, int64_t>> options) {
  InstructionRecord& row = InstructionTable()[FindInstructionRowByCode(code)];
  const OptionList* list = InstructionOptions(row);
  SetOptionDefaults(list);
  for (const auto& [name, value] : options)
    for (size_t i = 0; i < list->size(); ++i)
      if (std::strncmp((*list)[i].name, name, 3) == 0) CurrentOptionBlock()->entries[i] = {value, 0, 1};
  ClearParameterSlots();
  Slot(1).value.p = Series();
  Slot(1).type = seriesinstr::kRealSeriesType;
  CurrentInstructionCode = code;
  const int level = MemPushTemp();
  row.handler();
  MemPopTempTo(level);
}

void BM_StatisticsFractiles(benchmark::State& state) {
  Series();
  for (auto _ : state) RunInstruction(ins::STA, {{"PRI", 0}, {"FRA", 1}});
  state.SetItemsProcessed(state.iterations() * kEntries);
}

void BM_MvstatsMeanVariance(benchmark::State& state) {
  Series();
  SeriesRecord* mean = SeriesFindOrCreateByName("M");
  SeriesRecord* variance = SeriesFindOrCreateByName("V");
  auto run = [&] {
    RunInstruction(ins::MVS, {{"SPA", 50}, {"MEA", reinterpret_cast<int64_t>(mean)},
                         {"VAR", reinterpret_cast<int64_t>(variance)}});
  };
  // The first run gives M and V their storage (fresh pages of the system);
  // the program benchmark below includes that.
  run();
  for (auto _ : state) run();
  benchmark::DoNotOptimize(SeriesValueAt(variance, kEntries));
  state.SetItemsProcessed(state.iterations() * kEntries);
}

// The same with new output series each time: their storage (two blocks of
// 80 MB, first touched here) is part of the cost.
void BM_MvstatsNewOutputs(benchmark::State& state) {
  Series();
  int k = 0;
  for (auto _ : state) {
    state.PauseTiming();
    SeriesRecord* mean = SeriesFindOrCreateByName(("MN" + std::to_string(k)).c_str());
    SeriesRecord* variance = SeriesFindOrCreateByName(("VN" + std::to_string(k)).c_str());
    ++k;
    state.ResumeTiming();
    RunInstruction(ins::MVS, {{"SPA", 50}, {"MEA", reinterpret_cast<int64_t>(mean)},
                              {"VAR", reinterpret_cast<int64_t>(variance)}});
    state.PauseTiming();
    SeriesDelete(mean);
    SeriesDelete(variance);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kEntries);
}

// Runs "ALLOCATE 10000000; SET X = ..." and then the statement.
void RunProgram(benchmark::State& state, const std::string& statement) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "molv_seriesstats_bench";
  std::filesystem::create_directories(dir);
  std::filesystem::copy_file(std::string(MOLV_SOURCE_DIR) + "/resources/molverrs.msg", dir / "molverrs.msg",
                             std::filesystem::copy_options::overwrite_existing);
  {
    std::ofstream prg(dir / "stats.prg");
    prg << "ENV NOECHO\nALLOCATE 10000000\nSET X = 100.0+15.0*SIN(0.37*T)+%MOD(T,101)\n" << statement << "\n";
  }
  const std::string command =
      "cd '" + dir.string() + "' && '" + (BenchProgramDir() / "molvw32").string() + "' /RUN stats.prg > /dev/null";
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) {
      state.SkipWithError("molvw32 failed");
      break;
    }
  }
}
void BM_ProgramBaseline(benchmark::State& state) { RunProgram(state, ""); }
void BM_ProgramStatisticsFractiles(benchmark::State& state) {
  RunProgram(state, "STATISTICS(FRACTILES,NOPRINT) X");
}
void BM_ProgramMvstats(benchmark::State& state) { RunProgram(state, "MVSTATS(SPAN=50,MEAN=M,VARIANCE=V) X"); }

BENCHMARK(BM_StatisticsFractiles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MvstatsMeanVariance)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MvstatsNewOutputs)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ProgramBaseline)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ProgramStatisticsFractiles)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ProgramMvstats)->Unit(benchmark::kMillisecond)->Iterations(3);
}  // namespace
