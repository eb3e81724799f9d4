// The native data file: 1,000 series of 1,000 values written to a new
// version-4 file, and read back (target: each under 0.5 s); SAV of that file
// after one series changed (target: under 0.2 s).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "dataio/editing/dedit.h"
#include "dataio/native/datafile.h"
#include "dataio/native/fileops.h"

namespace {
// Times writing, reading and saving a native data file in the temporary directory. WriteFile
// produces the same 1,000 series each time and is both the timed work of the first benchmark and
// the untimed setup of the other two. Each benchmark removes its file at the end, and the process
// id in the name keeps simultaneous runs apart.
constexpr int kSeries = 1000;
constexpr int kValues = 1000;

std::string BenchFile() {
  return (std::filesystem::temp_directory_path() / ("molv_native_bench_" + std::to_string(getpid()) + ".mol")).string();
}

std::vector<double> Values(int k) {
  std::vector<double> v(kValues);
  // Series differ by their whole part: series 2 holds 2.000, 2.001 and so on up to 2.999.
  for (int i = 0; i < kValues; ++i) v[i] = k + 0.001 * i;
  return v;
}

void WriteFile(const std::string& path) {
  // Mode w+b empties an existing file, so repeated passes start from nothing, and it lets the
  // handle read as well as write.
  std::FILE* f = std::fopen(path.c_str(), "w+b");
  DataFileHandle h;
  CreateDataFile(f, &h, 4);
  CalendarScheme monthly;
  monthly.base = 0;
  monthly.kind = kFreqPerYear;
  monthly.param = 12;
  monthly.start_year = 1900;
  monthly.start_period = 1;
  for (int k = 0; k < kSeries; ++k) {
    const std::vector<double> v = Values(k);
    std::string name = "S";
    name += std::to_string(k);
    SelectDataFileEntry(&h, 0);
    SetDataFileEntryName(&h, name.c_str());
    SetDataFileEntryCalendar(&h, monthly);
    WriteDataFileValues(&h, kValues, v.data());
  }
  // The handle works on f, so it has to be flushed while the stream is still open.
  FlushDataFile(&h);
  std::fclose(f);
}

void BM_WriteNewFile(benchmark::State& state) {
  const std::string path = BenchFile();
  for (auto _ : state) WriteFile(path);
  std::filesystem::remove(path);
  state.SetItemsProcessed(state.iterations() * kSeries * kValues);
}
BENCHMARK(BM_WriteNewFile)->Unit(benchmark::kMillisecond);

void BM_ReadBack(benchmark::State& state) {
  const std::string path = BenchFile();
  WriteFile(path);
  std::vector<double> v(kValues);
  double sum = 0;
  for (auto _ : state) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    DataFileHandle h;
    OpenDataFile(f, &h);
    while (NextDataFileEntry(&h)) {
      // The buffer holds exactly kValues numbers, which is the length WriteFile gives every
      // series; longer series would need a larger buffer.
      ReadDataFileValues(&h, GetDataFileEntryObsCount(&h), v.data());
      sum += v[kValues - 1];
    }
    std::fclose(f);
  }
  benchmark::DoNotOptimize(sum);
  std::filesystem::remove(path);
  state.SetItemsProcessed(state.iterations() * kSeries * kValues);
}
BENCHMARK(BM_ReadBack)->Unit(benchmark::kMillisecond);

void BM_SaveAfterOneChange(benchmark::State& state) {
  // A sync made through this hook succeeds only if fsync returns 0, so a save that syncs is timed
  // with the disk's cost included.
  SetFileSyncHook([](std::FILE* f) { return fsync(fileno(f)) == 0; });
  const std::string path = BenchFile();
  WriteFile(path);
  DeditOpen(path.c_str(), false, false);
  int round = 0;
  for (auto _ : state) {
    // S500 is among the names S0 to S999 already in the file, so the pass changes a series instead
    // of adding a new one.
    DeditSeriesEntry* e = NewWorkingSeries("S500", kValues);
    // The counter carries on across passes, 1 to 1000 and then 1001 to 2000, so every save has new
    // values to store.
    for (int i = 0; i < kValues; ++i) e->values[i] = ++round;
    DeditSave();
  }
  DeditClose();
  std::filesystem::remove(path);
}
BENCHMARK(BM_SaveAfterOneChange)->Unit(benchmark::kMillisecond);
}  // namespace
