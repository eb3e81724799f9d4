// The matrix windows' and dialog lists' portable work, against their
// yardsticks in the same run:
// - a 1000 x 1000 RECTANGULAR array loaded into the matrix table (its copy
//   and common number format: what opening a MEDIT window costs beyond the
//   window) against copying the array into another (COMPUTE B = A's work;
//   target: at most 3x);
// - Save of that table by the array's name against the same copy (at most 2x);
// - a dialog list over 10,000 strings (the entries and the list's items)
//   against the entries alone, which is what SELECT builds (at most 2x).
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/model/matrixsheet.h"
#include "bench/bench_workspace.h"
#include "core/base/typecodes.h"
#include "core/io/fieldtokens.h"
#include "core/workspace/arrays.h"
#include "core/workspace/symbols.h"
#include "dataio/instructions/choicelist.h"
#include "framework/model/elist.h"

namespace {
constexpr int32_t kOrder = 1000;
constexpr int32_t kStrings = 10000;

void NoInstructions() {}

ArrayDescriptor* Rectangular(const char* name) {
  static bool ready = false;
  if (!ready) {
    BenchSeries(10, NoInstructions);
    ready = true;
  }
  auto* a = static_cast<ArrayDescriptor*>(FindOrCreateVariable(name, TypeCompose(kTypeReal, kAggRectangular)));
  if (a->data == nullptr) {
    auto* d = static_cast<double*>(DimensionArray(a, kOrder, kOrder, nullptr));
    for (int64_t i = 0; i < int64_t{kOrder} * kOrder; ++i) d[i] = 0.001 * static_cast<double>(i % 100003) - 7.5;
  }
  return a;
}

void BM_CopyArray(benchmark::State& state) {
  ArrayDescriptor* a = Rectangular("A");
  ArrayDescriptor* b = Rectangular("B");
  for (auto _ : state) {
    void* d = DimensionArray(b, kOrder, kOrder, nullptr);
    std::memcpy(d, a->data, sizeof(double) * kOrder * kOrder);
    benchmark::DoNotOptimize(d);
  }
}
BENCHMARK(BM_CopyArray)->Unit(benchmark::kMillisecond);

void BM_OpenMatrixTable(benchmark::State& state) {
  ArrayDescriptor* a = Rectangular("A");
  for (auto _ : state) {
    MatrixSheet sheet;
    sheet.SetCellFormat(MatrixSheet::kDefaultFormat);
    sheet.LoadArray(a, true);
    benchmark::DoNotOptimize(sheet.Values().data());
  }
}
BENCHMARK(BM_OpenMatrixTable)->Unit(benchmark::kMillisecond);

void BM_SaveMatrixTable(benchmark::State& state) {
  MatrixSheet sheet;
  sheet.LoadArray(Rectangular("A"), true);
  for (auto _ : state) {
    sheet.SetModified(true);
    benchmark::DoNotOptimize(sheet.Save());
  }
}
BENCHMARK(BM_SaveMatrixTable)->Unit(benchmark::kMillisecond);

const ArrayDescriptor* Strings() {
  Rectangular("A");
  auto* s = static_cast<ArrayDescriptor*>(FindOrCreateVariable("NAMES", TypeCompose(kTypeString, kAggVector)));
  if (s->data == nullptr) {
    DimensionArray(s, kStrings, 1, nullptr);
    for (int32_t i = 1; i <= kStrings; ++i)
      SetStringValue(static_cast<StringRecord*>(GetVectorElement(s, i)), ("entry " + std::to_string(i)).c_str());
  }
  return s;
}

void BM_SelectEntries(benchmark::State& state) {
  ChoiceSources sources;
  sources.strings = Strings();
  for (auto _ : state) {
    std::vector<ChoiceEntry> entries;
    benchmark::DoNotOptimize(BuildChoiceList(sources, &entries));
  }
}
BENCHMARK(BM_SelectEntries)->Unit(benchmark::kMillisecond);

void BM_DialogListEntries(benchmark::State& state) {
  ChoiceSources sources;
  sources.strings = Strings();
  for (auto _ : state) {
    std::vector<ChoiceEntry> entries;
    BuildChoiceList(sources, &entries);
    EList items;
    for (const ChoiceEntry& e : entries) items.Append(reinterpret_cast<EList::Value>(&e));
    benchmark::DoNotOptimize(items.GetCount());
  }
}
BENCHMARK(BM_DialogListEntries)->Unit(benchmark::kMillisecond);
}  // namespace
