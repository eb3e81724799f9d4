// A regression wizard's regressor field parsed and written as its "#" lines
// (target: 2,000 items within 12x the time of 200: nothing renumbers or
// rescans the list per item).
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/session.h"
#include "wizards/model/builder.h"
#include "wizards/model/lists.h"
#include "wizards/model/regression.h"

namespace {

constexpr int kSeries = 2000;

void MakeWorkspace() {
  static bool made = false;
  if (made) return;
  made = true;
  // The heap is kept between runs: glibc otherwise hands the top of the
  // heap back after every 2,000-item run and faults it in again, a cost of
  // the kernel that the 200-item run, small enough to stay, never pays.
  mallopt(M_TRIM_THRESHOLD, 64 << 20);
  StartSession("molvw32", "");
  const std::string prg = (std::filesystem::temp_directory_path() / "molv_regressorfield_bench.prg").string();
  {
    std::ofstream out(prg);
    out << "ALLOCATE 50\nSET Y = T\n";
    for (int i = 0; i < kSeries; ++i) out << "SET S" << i << " = T\n";
  }
  RunProgramFile(prg);
  std::filesystem::remove(prg);
  std::filesystem::remove(std::filesystem::path(prg).replace_extension(".OUT"));
}

// n items, each a series with lags 0 to 2 ("S17{0 TO 2}").
void BM_RegressorField(benchmark::State& state) {
  MakeWorkspace();
  RegressionState s;
  s.dependent = "Y";
  for (int64_t i = 0; i < state.range(0); ++i) s.regressors += "S" + std::to_string(i) + "{0 TO 2} ";
  for (auto _ : state) {
    RegressionMemory memory;
    const WizardOutcome o = AcceptRegression(s, &memory);
    if (!o.accepted) state.SkipWithError(o.refusal.message.c_str());
    benchmark::DoNotOptimize(o.text.size());
  }
  state.SetComplexityN(state.range(0));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RegressorField)->Arg(200)->Arg(2000)->Unit(benchmark::kMicrosecond);

// The two halves: the field parsed alone, and the "#" line written from its item texts.
void BM_ParseOnly(benchmark::State& state) {
  MakeWorkspace();
  std::string text;
  for (int64_t i = 0; i < state.range(0); ++i) text += "S" + std::to_string(i) + "{0 TO 2} ";
  for (auto _ : state) {
    RegressItemList list;
    ParseRegressorText(text, &list);
    benchmark::DoNotOptimize(list.Count());
  }
}
BENCHMARK(BM_ParseOnly)->Arg(200)->Arg(2000)->Unit(benchmark::kMicrosecond);

void BM_WriteLine(benchmark::State& state) {
  ItemArray items;
  for (int64_t i = 0; i < state.range(0); ++i) items.push_back("S" + std::to_string(i) + "{0 to 2}");
  for (auto _ : state) benchmark::DoNotOptimize(WizardInstructionText("#", nullptr, &items).size());
}
BENCHMARK(BM_WriteLine)->Arg(200)->Arg(2000)->Unit(benchmark::kMicrosecond);
}  // namespace
