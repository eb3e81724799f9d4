// The wizards' text builder against a plain join of the same items (target:
// 100,000 instruction texts within 2x of std::string joins), and the series
// list a wizard fills its combos from, with 10 and with 5,000 series (the
// list grows with the series, never with their square).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/session.h"
#include "core/workspace/series.h"
#include "wizards/model/builder.h"
#include "wizards/model/workspace.h"

namespace {

// A wizard's typical instructions: a FILTER, a SET with a formula, a VCV
// with its line of 14 variables (which continues).
struct Instruction {
  const char* name;
  ItemArray options, params;
};
const std::vector<Instruction>& Instructions() {
  static const std::vector<Instruction> list = [] {
    std::vector<Instruction> v{
        {"FILTER", {"TYPE=SPENCER", "WIDTH=15", "EXTEND=REPEAT"}, {"GDPDEFLATOR", "1990:01", "1995:12", "SMOOTHED"}},
        {"SET", {}, {"GROWTH", "/", "=", "(GDPDEFLATOR/GDPDEFLATOR{1}-1)"}},
        {"VCV", {"SMPL=X>0", "NOPRINT", "CENTER"}, {"1990:01", "1995:04"}},
        {"#", {}, {}},
    };
    for (int i = 1; i <= 14; ++i) v.back().params.push_back("SERIES" + std::to_string(i));
    return v;
  }();
  return list;
}

constexpr int kTexts = 100000;

void BM_BuilderTexts(benchmark::State& state) {
  const auto& list = Instructions();
  for (auto _ : state) {
    size_t total = 0;
    for (int i = 0; i < kTexts; ++i) {
      const Instruction& ins = list[static_cast<size_t>(i) % list.size()];
      total += WizardInstructionText(ins.name, &ins.options, &ins.params).size();
    }
    benchmark::DoNotOptimize(total);
  }
  state.SetItemsProcessed(state.iterations() * kTexts);
}
BENCHMARK(BM_BuilderTexts)->Unit(benchmark::kMillisecond);

// The floor: the same items joined by "(", ",", ")" and blanks into one line.
void BM_StringJoin(benchmark::State& state) {
  const auto& list = Instructions();
  for (auto _ : state) {
    size_t total = 0;
    for (int i = 0; i < kTexts; ++i) {
      const Instruction& ins = list[static_cast<size_t>(i) % list.size()];
      std::string text = ins.name;
      for (size_t k = 0; k < ins.options.size(); ++k) {
        text += k == 0 ? '(' : ',';
        text += ins.options[k];
      }
      if (!ins.options.empty()) text += ')';
      for (const std::string& p : ins.params) {
        text += ' ';
        text += p;
      }
      text += '\n';
      total += text.size();
    }
    benchmark::DoNotOptimize(total);
  }
  state.SetItemsProcessed(state.iterations() * kTexts);
}
BENCHMARK(BM_StringJoin)->Unit(benchmark::kMillisecond);

void BM_ComboSeriesNames(benchmark::State& state) {
  static bool started = false;
  if (!started) {
    StartSession("molvw32", "");
    started = true;
  }
  // The workspace as a program leaves it: n series made by SET.
  const std::string prg = (std::filesystem::temp_directory_path() / "molv_wizards_bench.prg").string();
  {
    std::ofstream out(prg);
    out << "ALLOCATE 10\n";
    for (int64_t i = 0; i < state.range(0); ++i) out << "SET S" << i << " = T\n";
  }
  RunProgramFile(prg);
  std::filesystem::remove(prg);
  std::filesystem::remove(std::filesystem::path(prg).replace_extension(".OUT"));
  if (ComboSeriesNames().size() < static_cast<size_t>(state.range(0))) state.SkipWithError("series not made");
  for (auto _ : state) benchmark::DoNotOptimize(ComboSeriesNames());
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ComboSeriesNames)->Arg(10)->Arg(1250)->Arg(5000)->Unit(benchmark::kMicrosecond);

}  // namespace
