// A dense series of 1,000,000 daily entries written to a file and read
// back by molvw32, one benchmark per way of writing and reading (start-up
// included). The target: each within 1.2 times the time the same round trip
// took before partial series kept their place in the file.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench_process.h"

namespace {
// The 1/T term gives X long fractions, such as 4.5 + 1/3 at T = 3, so the text formats have
// full-length numbers to write.
constexpr const char* kSetUp =
    "ENV NOECHO\nCALENDAR(7) 1000 1 1\nALLOCATE 1000000\nSET X = T*1.5+1/T\n";

// Writes one program from the set-up, the body and a closing DISPLAY, then times whole molvw32
// processes running it. The body must leave X holding the values read back, since the DISPLAY
// averages them.
void RunRoundTrip(benchmark::State& state, const std::string& body) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("molv_roundtrip_bench_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  std::filesystem::copy_file(std::string(MOLV_SOURCE_DIR) + "/resources/molverrs.msg", dir / "molverrs.msg",
                             std::filesystem::copy_options::overwrite_existing);
  // The unnamed stream closes at the end of this statement, so the program is complete on disk
  // before the command runs.
  std::ofstream(dir / "trip.prg") << kSetUp << body << "DISPLAY %AVG(X)\n";
  // The cd makes the relative file names in the bodies land in this scratch folder, which is
  // removed after the loop.
  const std::string command =
      "cd '" + dir.string() + "' && '" + (BenchProgramDir() / "molvw32").string() + "' /RUN trip.prg > /dev/null";
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) {
      state.SkipWithError("molvw32 failed");
      break;
    }
  }
  std::filesystem::remove_all(dir);
  state.SetItemsProcessed(state.iterations() * 1000000);
}

// CLEAR X between the two halves means the values averaged at the end come from the file.
void BM_CopyMol(benchmark::State& state) {
  RunRoundTrip(state,
               "OPEN COPY t.mol\nCOPY(FORMAT=MOL) / X\nCLOSE COPY\nCLEAR X\n"
               "OPEN DATA t.mol\nDATA(FORMAT=MOL) / X\nCLOSE DATA\n");
}
BENCHMARK(BM_CopyMol)->Unit(benchmark::kMillisecond)->Iterations(3);

// The reading half is the same as in BM_CopyMol, so a difference between the two comes from the
// way of writing.
void BM_StoreSave(benchmark::State& state) {
  RunRoundTrip(state,
               "DEDIT(NEW) t.mol\nSTORE X\nSAVE\nQUIT\nCLEAR X\n"
               "OPEN DATA t.mol\nDATA(FORMAT=MOL) / X\nCLOSE DATA\n");
}
BENCHMARK(BM_StoreSave)->Unit(benchmark::kMillisecond)->Iterations(3);

// DATES is named only when writing; the DATA instruction reads the file without it.
void BM_PrnByObservation(benchmark::State& state) {
  RunRoundTrip(state,
               "OPEN COPY t.prn\nCOPY(FORMAT=PRN,ORG=OBS,DATES) / X\nCLOSE COPY\nCLEAR X\n"
               "OPEN DATA t.prn\nDATA(FORMAT=PRN,ORG=OBS) / X\nCLOSE DATA\n");
}
BENCHMARK(BM_PrnByObservation)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_CdfByVariable(benchmark::State& state) {
  RunRoundTrip(state,
               "OPEN COPY t.cdf\nCOPY(FORMAT=CDF,ORG=VAR,DATES) / X\nCLOSE COPY\nCLEAR X\n"
               "OPEN DATA t.cdf\nDATA(FORMAT=CDF,ORG=VAR) / X\nCLOSE DATA\n");
}
BENCHMARK(BM_CdfByVariable)->Unit(benchmark::kMillisecond)->Iterations(3);
}  // namespace
