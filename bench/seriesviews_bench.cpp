// Basic Statistics of 100 selected series of the series window (each read
// as the views take it, then the "Descriptive Statistics" report) against
// STATISTICS of the same 100 series in a headless program. Each program run
// starts from an empty workspace, so the program makes the series first:
// STATISTICS costs MakeAndStatistics - MakeSeries.
// Target: BasicStatisticsView within 1.2x of that difference.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/model/analysisviews.h"
#include "app/model/serieslist.h"
#include "app/session.h"
#include "core/report/report.h"
#include "core/workspace/series.h"

namespace {
constexpr int kSeries = 100;

std::filesystem::path Folder() {
  static const auto dir = [] {
    auto d = std::filesystem::temp_directory_path() / ("molv_seriesviews_bench_" + std::to_string(::getpid()));
    std::filesystem::create_directories(d);
    return d;
  }();
  return dir;
}

// 100 quarterly series of 200 entries; with the flag, STATISTICS of each.
std::string Program(bool statistics) {
  const std::string path = (Folder() / (statistics ? "stats.prg" : "make.prg")).string();
  std::ofstream out(path);
  out << "CALENDAR(Q) 1960 1\nALLOCATE 200\n";
  for (int i = 1; i <= kSeries; ++i) out << "SET S" << i << " = SIN(" << i << "*T)+0.01*T*" << i << "\n";
  if (statistics)
    for (int i = 1; i <= kSeries; ++i) out << "STATISTICS S" << i << "\n";
  return path;
}

void Session() {
  static bool started = false;
  if (started) return;
  StartSession("molvw32", "");
  started = true;
}

std::vector<int32_t> Selected() {
  std::vector<int32_t> numbers;
  for (int i = 1; i <= kSeries; ++i)
    numbers.push_back(SeriesGetNumber(SeriesFindOrCreateByName(("S" + std::to_string(i)).c_str())));
  return numbers;
}

void BM_MakeSeries(benchmark::State& state) {
  Session();
  const std::string program = Program(false);
  for (auto _ : state) benchmark::DoNotOptimize(RunProgramFile(program));
}
BENCHMARK(BM_MakeSeries)->Unit(benchmark::kMillisecond);

void BM_MakeAndStatistics(benchmark::State& state) {
  Session();
  const std::string program = Program(true);
  for (auto _ : state) benchmark::DoNotOptimize(RunProgramFile(program));
}
BENCHMARK(BM_MakeAndStatistics)->Unit(benchmark::kMillisecond);

void BM_BasicStatisticsView(benchmark::State& state) {
  Session();
  RunProgramFile(Program(false));
  const std::vector<int32_t> numbers = Selected();
  int32_t rows = 0;
  for (auto _ : state) {
    std::vector<ViewSeries> views;
    for (int32_t n : numbers) {
      ViewSeries v;
      if (ViewSeriesOf(n, &v)) views.push_back(std::move(v));
    }
    ReportTable table;
    rows = DescriptiveStatisticsReport(table, views);
    ReportFree(table);
  }
  state.counters["rows"] = rows;
}
BENCHMARK(BM_BasicStatisticsView)->Unit(benchmark::kMillisecond);
}  // namespace
