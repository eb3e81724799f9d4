// The headline interpreter benchmark: a batch program whose DO loop runs
// 10,000,000 passes of COMPUTE S = S + I*0.5, run by the molvw32 program
// beside this benchmark (start-up included).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench_process.h"

namespace {
void BM_DoLoopCompute(benchmark::State& state) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "molv_interp_bench";
  std::filesystem::create_directories(dir);
  const std::filesystem::path bin = BenchProgramDir();
  std::filesystem::copy_file(std::string(MOLV_SOURCE_DIR) + "/resources/molverrs.msg", dir / "molverrs.msg",
                             std::filesystem::copy_options::overwrite_existing);
  {
    std::ofstream prg(dir / "loop.prg");
    prg << "ENV NOECHO\nCOMPUTE S = 0.0\nDO I=1,10000000\n COMPUTE S = S + I*0.5\nEND DO\nDISPLAY S\n";
  }
  const std::string command = "cd '" + dir.string() + "' && '" + (bin / "molvw32").string() + "' /RUN loop.prg > /dev/null";
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) {
      state.SkipWithError("molvw32 failed");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations() * 10000000);
}
BENCHMARK(BM_DoLoopCompute)->Unit(benchmark::kMillisecond)->Iterations(3);
}  // namespace
