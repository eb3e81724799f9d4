// MicroTSP series files at scale: 100 monthly series of 10,000 values
// exported one file a series, and the folder imported into workspace series
// through DATA's hooks, each against the headless program's free-format
// table of the same series (COPY(FORMAT=FREE) and DATA(FORMAT=FREE)), all
// in-process. A batch run leaves no series behind, so the free-format
// programs make their series first: their time is BM_MakeAndCopyFree (or
// BM_MakeAndDataFree) less BM_MakeOnly. Target: each MicroTSP time within
// 1.5 times the free-format time.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/session.h"
#include "core/calendar/calendar.h"
#include "core/workspace/ranges.h"
#include "core/workspace/series.h"
#include "dataeditor/formats/microtsp.h"
#include "dataio/engine/datahooks.h"
#include "dataio/engine/exportengine.h"
#include "dataio/engine/importengine.h"
#include "dataio/native/fileops.h"

namespace {

constexpr int kSeries = 100, kValues = 10000;

std::string Names() {
  std::string s;
  for (int i = 1; i <= kSeries; ++i) s += " S" + std::to_string(i);
  return s;
}

std::filesystem::path Folder() {
  static const std::filesystem::path dir = [] {
    StartSession("molvw32", "");
    std::filesystem::path d =
        std::filesystem::temp_directory_path() / ("molv_microtsp_bench_" + std::to_string(::getpid()));
    std::filesystem::create_directories(d / "tsp");
    return d;
  }();
  return dir;
}

bool Run(const std::string& name, const std::string& text);

// The series as the programs make them.
std::string Make() {
  std::string make = "CALENDAR(M) 1900 1\nALLOCATE " + std::to_string(kValues) + "\n";
  for (int i = 1; i <= kSeries; ++i) make += "SET S" + std::to_string(i) + " = SIN(T*0.37+" + std::to_string(i) + ")*1000\n";
  return make;
}

bool Run(const std::string& name, const std::string& text) {
  const std::filesystem::path prg = Folder() / (name + ".prg");
  std::ofstream(prg) << "ENV NOECHO\n" << text;
  return RunProgramFile(prg.string()) == 0;
}

// The same series made in-process, on the same calendar.
std::vector<SeriesRecord*> SeriesList() {
  // A run starts from a fresh workspace, and leaves it standing.
  Run("allocate", "ALLOCATE " + std::to_string(kValues) + "\n");
  CurrentCalendar = CalendarScheme{};
  CurrentCalendar.base = 0;
  CurrentCalendar.kind = kFreqPerYear;
  CurrentCalendar.param = 12;
  CurrentCalendar.start_year = 1900;
  CurrentCalendar.start_period = 1;
  SetLabelDigits(&CurrentCalendar);
  std::vector<SeriesRecord*> list;
  for (int i = 1; i <= kSeries; ++i) {
    SeriesRecord* s = SeriesFindOrCreateByName(("S" + std::to_string(i)).c_str());
    EntryRange r;
    RangeInitUnset(&r);
    r.first = 1;
    r.last = kValues;
    const EntryValues v = SeriesPrepareWrite(s, &r).As<double>();
    for (int32_t t = 1; t <= kValues; ++t) v[t] = std::sin(t * 0.37 + i) * 1000;
    list.push_back(s);
  }
  return list;
}

void BM_MakeOnly(benchmark::State& state) {
  for (auto _ : state)
    if (!Run("make", Make())) state.SkipWithError("making the series failed");
}
BENCHMARK(BM_MakeOnly)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_MakeAndCopyFree(benchmark::State& state) {
  const std::string copy = Make() + "OPEN COPY " + (Folder() / "t.txt").string() + "\nCOPY(FORMAT=FREE,ORG=VAR) /" + Names() + "\nCLOSE COPY\n";
  for (auto _ : state)
    if (!Run("copy", copy)) state.SkipWithError("COPY failed");
  state.SetItemsProcessed(state.iterations() * kSeries * kValues);
}
BENCHMARK(BM_MakeAndCopyFree)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_MicroTspExport(benchmark::State& state) {
  const std::filesystem::path tsp = Folder() / "tsp";
  std::vector<SeriesRecord*> list = SeriesList();
  for (auto _ : state) {
    InstallSeriesListWriteHooks(list.data(), kSeries, kRangeUnset, kRangeUnset, CurrentCalendar);
    MicroTspExport e;
    e.folder = tsp.string();
    WriteSeriesBySeries(kSeries, MicroTspSeriesWriter(), &e);
  }
  state.SetItemsProcessed(state.iterations() * kSeries * kValues);
}
BENCHMARK(BM_MicroTspExport)->Unit(benchmark::kMillisecond)->Iterations(5);

// The same without syncing files and folders: what the durable replacement
// of 100 files (each synced before it takes its name) costs on this disk.
void BM_MicroTspExportUnsynced(benchmark::State& state) {
  Folder();  // the session's start installs the syncing hooks
  const FilePlatformHooks synced = SetFilePlatformHooks({[](std::FILE* f) { return std::fflush(f) == 0; }});
  BM_MicroTspExport(state);
  SetFilePlatformHooks(synced);
}
BENCHMARK(BM_MicroTspExportUnsynced)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_MakeAndDataFree(benchmark::State& state) {
  Run("copy", Make() + "OPEN COPY " + (Folder() / "t.txt").string() + "\nCOPY(FORMAT=FREE,ORG=VAR) /" + Names() + "\nCLOSE COPY\n");
  const std::string data = Make() + "OPEN DATA " + (Folder() / "t.txt").string() + "\nDATA(FORMAT=FREE,ORG=VAR) 1 " + std::to_string(kValues) + Names() +
                           "\nCLOSE DATA\n";
  for (auto _ : state)
    if (!Run("data", data)) state.SkipWithError("DATA failed");
  state.SetItemsProcessed(state.iterations() * kSeries * kValues);
}
BENCHMARK(BM_MakeAndDataFree)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_MicroTspImport(benchmark::State& state) {
  const std::filesystem::path tsp = Folder() / "tsp";
  {
    std::vector<SeriesRecord*> list = SeriesList();
    InstallSeriesListWriteHooks(list.data(), kSeries, kRangeUnset, kRangeUnset, CurrentCalendar);
    MicroTspExport e;
    e.folder = tsp.string();
    WriteSeriesBySeries(kSeries, MicroTspSeriesWriter(), &e);
  }
  for (auto _ : state) {
    ResetImportState();
    Import().target = CurrentCalendar;
    EntryRange range;
    RangeInitUnset(&range);
    range.first = 1;
    range.last = kValues;
    InstallDataHooks(nullptr, 0, range);
    MicroTspDiskFolder folder(tsp.string());
    ReadMicroTspFolder(folder);
  }
  state.SetItemsProcessed(state.iterations() * kSeries * kValues);
}
BENCHMARK(BM_MicroTspImport)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
