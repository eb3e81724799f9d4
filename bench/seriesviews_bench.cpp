// Basic Statistics of 100 selected series of the series window (each read
// as the views take it, then the "Descriptive Statistics" report) against
// STATISTICS of the same 100 series in a headless program.
// Target: the view within 1.2x of the program.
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

// 100 quarterly series of 200 entries, made once.
void Session() {
  static bool started = false;
  if (started) return;
  StartSession("molvw32", "");
  const std::string path = (Folder() / "make.prg").string();
  {
    std::ofstream out(path);
    out << "CALENDAR(Q) 1960 1\nALLOCATE 200\n";
    for (int i = 1; i <= kSeries; ++i) out << "SET S" << i << " = SIN(" << i << "*T)+0.01*T*" << i << "\n";
  }
  RunProgramFile(path);
  started = true;
}

std::string StatisticsProgram() {
  const std::string path = (Folder() / "stats.prg").string();
  std::ofstream out(path);
  for (int i = 1; i <= kSeries; ++i) out << "STATISTICS S" << i << "\n";
  return path;
}

std::vector<int32_t> Selected() {
  std::vector<int32_t> numbers;
  for (int i = 1; i <= kSeries; ++i)
    numbers.push_back(SeriesGetNumber(SeriesFindOrCreateByName(("S" + std::to_string(i)).c_str())));
  return numbers;
}

void BM_StatisticsInstructions(benchmark::State& state) {
  Session();
  const std::string program = StatisticsProgram();
  for (auto _ : state) benchmark::DoNotOptimize(RunProgramFile(program));
}
BENCHMARK(BM_StatisticsInstructions)->Unit(benchmark::kMillisecond);

void BM_BasicStatisticsView(benchmark::State& state) {
  Session();
  const std::vector<int32_t> numbers = Selected();
  for (auto _ : state) {
    std::vector<ViewSeries> views;
    for (int32_t n : numbers) {
      ViewSeries v;
      if (ViewSeriesOf(n, &v)) views.push_back(std::move(v));
    }
    ReportTable table;
    benchmark::DoNotOptimize(DescriptiveStatisticsReport(table, views));
    ReportFree(table);
  }
}
BENCHMARK(BM_BasicStatisticsView)->Unit(benchmark::kMillisecond);
}  // namespace
