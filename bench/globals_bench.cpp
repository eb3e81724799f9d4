// The list of global variables over 100,000 globals: its refill (walk of
// the global table, sort by name and the first page's cells) against the
// run of the program that defined them.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/model/globalslist.h"
#include "app/session.h"
#include "framework/model/elist.h"

namespace {
constexpr int kNames = 100000;

// A program of one COMPUTE per name, written once.
std::string DefiningProgram() {
  static std::string path;
  if (!path.empty()) return path;
  const auto dir = std::filesystem::temp_directory_path() / ("molv_globals_bench_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  path = (dir / "define.prg").string();
  std::ofstream out(path);
  for (int i = 0; i < kNames; ++i) {
    // Names out of order, so that the sort has work to do.
    const int n = static_cast<int>((static_cast<int64_t>(i) * 7919) % kNames);
    out << "COMPUTE G" << n << " = " << i << ".5\n";
  }
  return path;
}

void Session() {
  static bool started = false;
  if (started) return;
  StartSession("molvw32", "");
  started = true;
}

void BM_DefineGlobalsProgram(benchmark::State& state) {
  Session();
  const std::string program = DefiningProgram();
  for (auto _ : state) benchmark::DoNotOptimize(RunProgramFile(program));
}
BENCHMARK(BM_DefineGlobalsProgram)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_RefillGlobalsList(benchmark::State& state) {
  Session();
  RunProgramFile(DefiningProgram());
  GlobalsRows rows;
  EList list;
  for (auto _ : state) {
    rows.Refill(list);
    // The first page: 30 rows of three cells.
    size_t chars = 0;
    for (int32_t r = 0; r < 30 && r < list.GetCount(); ++r)
      for (int c = 0; c < GlobalsRows::kColumns; ++c) chars += rows.CellText(list.GetItem(r), c).size();
    benchmark::DoNotOptimize(chars);
  }
  state.counters["rows"] = static_cast<double>(list.GetCount());
}
BENCHMARK(BM_RefillGlobalsList)->Unit(benchmark::kMillisecond);
}  // namespace
