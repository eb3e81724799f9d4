// Instructions over a moving 100-entry window: the time per call must depend
// on the window's length, not on where it starts nor on how many calls came
// before (an output series that grows by an entry a call must not be copied
// or cleared whole each time). Each benchmark runs molvw32 on a program that
// makes its series once (200,200 entries) and then calls the instruction on
// windows I .. I+99 for I = 1 .. calls; compare the calls a second of one
// instruction across the call counts.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench_process.h"

namespace {
constexpr int kLength = 200200;

struct Instruction {
  const char* name;
  const char* text;  // the call, on window I .. I+99
};
const Instruction kInstructions[] = {
    {"LINREG", "LINREG(NOPRINT) Y I I+99\n# CONSTANT X1 X2"},
    {"STATISTICS", "STATISTICS(NOPRINT) Y I I+99"},
    {"CORRELATE", "CORRELATE(NOPRINT,NUMBER=5) Y I I+99"},
    {"RREG", "RREG(NOPRINT) Y I I+99\n# CONSTANT X1 X2"},
    {"AR1", "AR1(NOPRINT) Y I I+99\n# CONSTANT X1 X2"},
    {"FILTER", "FILTER(TYPE=CENTERED,WIDTH=3) Y I I+99 F"},
    {"SET", "SET F I I+99 = Y+1"},
};

void BM_RangeCall(benchmark::State& state) {
  const Instruction& ins = kInstructions[state.range(0)];
  const int calls = static_cast<int>(state.range(1));
  state.SetLabel(ins.name);
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("molv_range_bench_" + std::to_string(state.range(0)));
  std::filesystem::create_directories(dir);
  std::filesystem::copy_file(std::string(MOLV_SOURCE_DIR) + "/resources/molverrs.msg", dir / "molverrs.msg",
                             std::filesystem::copy_options::overwrite_existing);
  {
    std::ofstream prg(dir / "range.prg");
    prg << "ENV NOECHO\nALLOCATE " << kLength << "\nSET X1 = SIN(0.1*T)\nSET X2 = COS(0.37*T)\n"
        << "SET Y = 1+0.5*X1-0.3*X2+SIN(1.7*T*T)\nDO I=1," << calls << "\n"
        << ins.text << "\nEND DO I\n";
  }
  const std::string command = "cd '" + dir.string() + "' && '" + (BenchProgramDir() / "molvw32").string() +
                              "' /RUN range.prg > /dev/null";
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) {
      state.SkipWithError("molvw32 failed");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations() * calls);
}
BENCHMARK(BM_RangeCall)
    ->ArgsProduct({benchmark::CreateDenseRange(0, 6, 1), {2000, 20000, 50000}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);
}  // namespace
