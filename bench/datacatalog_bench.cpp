// The data-file window's model on a file of 10,000 quarterly series of 200
// entries, beside the headless runs it is measured against (molvw32 built
// beside this benchmark; start-up included in those):
// - opening the catalogue (session, every entry, every line's text) against
//   CATALOG(FULL) of the file: target within 1.2x;
// - saving one edited series (one whole-file replacement) against DEDIT,
//   STORE of that series and SAV: target within 1.5x.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/model/datacatalog.h"
#include "bench_process.h"
#include "dataio/native/datafile.h"

namespace {
// Builds one data file, big.mol, on the first call of Dir() and times work on it in two ways. The
// in-process cases open it through DataFileSession; the headless ones hand a short program text to
// RunProgram, which starts molvw32 in the same folder. Each case reaches Dir() before its timing
// loop, so building the file is not timed. The two saving cases change S5000 in this shared file,
// so whatever runs after them reads the edited series.
constexpr int kSeries = 10000;
constexpr int kValues = 200;

std::filesystem::path Dir() {
  static const std::filesystem::path dir = [] {
    const std::filesystem::path d =
        std::filesystem::temp_directory_path() / ("molv_catalog_bench_" + std::to_string(getpid()));
    std::filesystem::create_directories(d);
    // RunProgram changes into this folder before it starts molvw32, so the copy puts the message
    // file in the child's working directory.
    std::filesystem::copy_file(std::string(MOLV_SOURCE_DIR) + "/resources/molverrs.msg", d / "molverrs.msg",
                               std::filesystem::copy_options::overwrite_existing);
    std::FILE* f = std::fopen((d / "big.mol").c_str(), "w+b");
    DataFileHandle h;
    CreateDataFile(f, &h, 4);
    CalendarScheme quarterly;
    quarterly.base = 0;
    quarterly.kind = kFreqPerYear;
    quarterly.param = 4;
    quarterly.start_year = 1960;
    quarterly.start_period = 1;
    std::vector<double> v(kValues);
    for (int k = 0; k < kSeries; ++k) {
      // Every value tells its series and position: entry index 17 of S5000 is 5000 + 0.017 =
      // 5000.017.
      for (int i = 0; i < kValues; ++i) v[i] = k + 0.001 * i;
      const std::string name = "S" + std::to_string(k);
      SelectDataFileEntry(&h, 0);
      SetDataFileEntryName(&h, name.c_str());
      SetDataFileEntryCalendar(&h, quarterly);
      SetDataFileEntryComment(&h, 0, "A quarterly series of the benchmark");
      WriteDataFileValues(&h, kValues, v.data());
    }
    // The handle was created on f, so it must be flushed while f is still open.
    FlushDataFile(&h);
    std::fclose(f);
    return d;
  }();
  return dir;
}

// The work happens in a child process, so compare the wall-clock time; the benchmark's CPU time
// does not include the child.
void RunProgram(benchmark::State& state, const std::string& name, const std::string& text) {
  const std::filesystem::path dir = Dir();
  // The temporary stream closes at the end of this statement, so the program text is complete on
  // disk before molvw32 reads it.
  std::ofstream(dir / (name + ".prg")) << text;
  const std::string command =
      "cd '" + dir.string() + "' && '" + (BenchProgramDir() / "molvw32").string() + "' /RUN " + name + ".prg > /dev/null";
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) {
      // SkipWithError only marks the run as failed; the loop has to be left by the break.
      state.SkipWithError("molvw32 failed");
      break;
    }
  }
}

void BM_CatalogWindowOpen(benchmark::State& state) {
  const std::string path = (Dir() / "big.mol").string();
  for (auto _ : state) {
    DataFileSession session;
    session.Open(path);
    DataFileCatalog catalog(&session);
    catalog.Refresh(true);
    size_t bytes = 0;
    // Adding up the sizes makes each line's text a used result, so building it cannot be optimised
    // away.
    for (int32_t i = 0; i < catalog.Count(); ++i) bytes += catalog.LineText(i).size();
    benchmark::DoNotOptimize(bytes);
  }
}
BENCHMARK(BM_CatalogWindowOpen)->Unit(benchmark::kMillisecond)->Iterations(5);

// The two parts of the opening: the session (the file's structure checked)
// and the catalogue read from it.
void BM_CatalogSessionOpen(benchmark::State& state) {
  const std::string path = (Dir() / "big.mol").string();
  for (auto _ : state) {
    DataFileSession session;
    session.Open(path);
  }
}
BENCHMARK(BM_CatalogSessionOpen)->Unit(benchmark::kMillisecond)->Iterations(5);

// The session is opened once outside the loop, so this leaves out both the structure check and the
// line texts that BM_CatalogWindowOpen includes.
void BM_CatalogRefresh(benchmark::State& state) {
  const std::string path = (Dir() / "big.mol").string();
  DataFileSession session;
  session.Open(path);
  for (auto _ : state) {
    DataFileCatalog catalog(&session);
    catalog.Refresh(true);
    benchmark::DoNotOptimize(catalog.Count());
  }
}
BENCHMARK(BM_CatalogRefresh)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_HeadlessCatalogFull(benchmark::State& state) {
  RunProgram(state, "catalog", "DEDIT big.mol\nOPEN COPY catalog.txt\nCATALOG(FULL,UNIT=COPY)\n");
}
BENCHMARK(BM_HeadlessCatalogFull)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_SaveOneSeries(benchmark::State& state) {
  const std::string path = (Dir() / "big.mol").string();
  DataFileSession session;
  session.Open(path);
  const int32_t record = session.FindSeries("S5000");
  const DataFileSeriesInfo e = session.Entry(record);
  std::vector<double> v = session.ReadSeries(record);
  for (auto _ : state) {
    // Index 17 is the 18th quarter from 1960:1, that is 1964:2, the same entry that
    // BM_HeadlessDeditStoreSav changes. The step of 1 gives every save different data.
    v[17] += 1;
    session.ReplaceSeries(record, e.name, e.calendar, v, e.offset + 1);
  }
}
BENCHMARK(BM_SaveOneSeries)->Unit(benchmark::kMillisecond)->Iterations(5);

// The range ends at 2009:4 because 200 quarters from 1960:1 are 50 years. File names are relative,
// since RunProgram runs in the folder of big.mol.
void BM_HeadlessDeditStoreSav(benchmark::State& state) {
  RunProgram(state, "dedit",
             "CALENDAR(Q) 1960 1\nALLOCATE 2009:4\nOPEN DATA big.mol\nDATA(FORMAT=MOL) / S5000\n"
             "SET S5000 1964:2 1964:2 = S5000+1\nDEDIT big.mol\nSTORE S5000\nSAVE\n");
}
BENCHMARK(BM_HeadlessDeditStoreSav)->Unit(benchmark::kMillisecond)->Iterations(5);
}  // namespace
