// Text tables at scale, through the molvw32 program beside this benchmark
// (start-up included): a PRN file of 100,000 rows by 10 columns (about 19 MB)
// read by DATA(FORMAT=PRN) (target: within twice pandas 1.5.3 read_csv of the
// same file on the same machine, make_textdata_bench.py), and the same read
// followed by COPY back to PRN (the COPY's share: under 0.5 s); a CSV whose
// header has 1,000,000 columns over one row (target: under 10 s).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "bench_process.h"

namespace {
std::filesystem::path Prepare() {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "molv_textdata_bench";
  std::filesystem::create_directories(dir);
  std::filesystem::copy_file(std::string(MOLV_SOURCE_DIR) + "/resources/molverrs.msg", dir / "molverrs.msg",
                             std::filesystem::copy_options::overwrite_existing);
  if (!std::filesystem::exists(dir / "big.prn")) {
    std::ofstream f(dir / "big.prn");
    for (int c = 0; c < 10; ++c) f << (c ? " S" : "S") << c;
    f << '\n';
    std::mt19937_64 gen(1);
    std::normal_distribution<double> normal(0.0, 1000.0);
    char buffer[64];
    for (int r = 0; r < 100000; ++r) {
      for (int c = 0; c < 10; ++c) {
        std::snprintf(buffer, sizeof buffer, "%.17g", normal(gen));
        f << (c ? " " : "") << buffer;
      }
      f << '\n';
    }
  }
  if (!std::filesystem::exists(dir / "wide.csv")) {
    std::ofstream f(dir / "wide.csv");
    for (int c = 0; c < 1000000; ++c) f << (c ? ",C" : "C") << c;
    f << '\n';
    for (int c = 0; c < 1000000; ++c) f << (c ? "," : "") << c % 97;
    f << '\n';
  }
  std::ofstream(dir / "wide.prg") << "ENV NOECHO\nALLOCATE 1\nOPEN DATA wide.csv\nDATA(FORMAT=CDF,ORG=OBS) /\n";
  std::ofstream(dir / "read.prg") << "ENV NOECHO\nALLOCATE 100000\nOPEN DATA big.prn\nDATA(FORMAT=PRN,ORG=OBS) /\n";
  std::ofstream(dir / "copy.prg") << "ENV NOECHO\nALLOCATE 100000\nOPEN DATA big.prn\nDATA(FORMAT=PRN,ORG=OBS) /\n"
                                     "OPEN COPY out.prn\nCOPY(FORMAT=PRN,ORG=OBS) / S0 TO S9\n";
  return dir;
}

void Run(benchmark::State& state, const char* program) {
  const std::filesystem::path dir = Prepare();
  const std::string command =
      "cd '" + dir.string() + "' && '" + (BenchProgramDir() / "molvw32").string() + "' /RUN " + program + " > /dev/null";
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) {
      state.SkipWithError("molvw32 failed");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations() * 1000000);
}

void BM_DataPrn100kBy10(benchmark::State& state) { Run(state, "read.prg"); }
void BM_DataThenCopyPrn100kBy10(benchmark::State& state) { Run(state, "copy.prg"); }
void BM_DataCsvHeaderOf1MColumns(benchmark::State& state) { Run(state, "wide.prg"); }
BENCHMARK(BM_DataPrn100kBy10)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DataCsvHeaderOf1MColumns)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_DataThenCopyPrn100kBy10)->Unit(benchmark::kMillisecond)->Iterations(3);
}  // namespace
