// Lists and tables: sorting a list of a million items against std::sort;
// End and Page Down on a table of a million rows against one of a hundred;
// opening a spreadsheet (its copy of the table, layout and first paint)
// against ReportCopy alone; the three clipboard formats of a copy against
// the comma-delimited export of the same table through a file.
//
// The table work is the model's (framework/model): the window adds a
// constant cost per visible cell on top.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "core/report/reportrender.h"
#include "framework/model/elist.h"
#include "framework/model/export.h"
#include "framework/model/spreadsheet.h"

namespace {

std::vector<EList::Value> RandomValues(int64_t n) {
  std::mt19937_64 rng(42);
  std::vector<EList::Value> v(static_cast<size_t>(n));
  for (auto& x : v) x = static_cast<EList::Value>(rng() >> 1);
  return v;
}

void BM_EListSortItems(benchmark::State& state) {
  const auto values = RandomValues(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    EList list;
    list.Reserve(static_cast<int32_t>(values.size()), false);
    for (EList::Value v : values) list.Append(v);
    state.ResumeTiming();
    list.SortItems([](EList::Value a, EList::Value b) { return a < b ? -1 : a > b ? 1 : 0; });
    benchmark::DoNotOptimize(list.GetItem(0));
  }
}
BENCHMARK(BM_EListSortItems)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_StdSort(benchmark::State& state) {
  const auto values = RandomValues(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<EList::Value> v = values;
    state.ResumeTiming();
    std::sort(v.begin(), v.end());
    benchmark::DoNotOptimize(v.front());
  }
}
BENCHMARK(BM_StdSort)->Arg(1000000)->Unit(benchmark::kMillisecond);

// A table of rows x 10: a label column and nine columns of reals.
ReportTable* Table(int32_t rows) {
  static std::map<int32_t, ReportTable*> made;
  ReportTable*& t = made[rows];
  if (t) return t;
  t = new ReportTable;
  ReportInit(*t);
  ReportDefineColumn(*t, 0, 8, 'N', "Label");
  for (int32_t c = 1; c < 10; ++c) ReportDefineColumn(*t, c, 10, '0', "C" + std::to_string(c));
  for (int32_t r = 0; r < rows; ++r) {
    ReportSetText(*t, r, 0, ReportFlagLeft, kReportNoSpan, "R" + std::to_string(r));
    for (int32_t c = 1; c < 10; ++c) ReportSetReal(*t, r, c, ReportFlagRight, r * 0.25 + c);
  }
  ReportSetColumnsFormat(*t, 1, 9, "%10.2lf");
  return t;
}

// Draws nothing; text widths of a 7-pixel font.
struct NoPainter : GridPainter {
  int32_t TextWidth(int32_t count, char) override { return count * 7; }
};

struct Sheet : ESpreadSheetModel {
  explicit Sheet(const ReportTable& t) : ESpreadSheetModel(t) {
    BindTable(&h, &v, &painter);
    AttachTable();
    // A window of 1000 x 700 pixels: 42 rows of 16.
    SetTableRect(0, 0, 1000, 700);
  }
  ViewAxis h{true}, v{false};
  NoPainter painter;
};

void BM_TableEndAndPageDown(benchmark::State& state) {
  Sheet sheet(*Table(static_cast<int32_t>(state.range(0))));
  for (auto _ : state) {
    sheet.NavigationKey(navkey::kEnd);
    sheet.NavigationKey(navkey::kHome);
    sheet.NavigationKey(navkey::kPageDown);
    sheet.NavigationKey(navkey::kPageUp);
  }
}
BENCHMARK(BM_TableEndAndPageDown)->Arg(100)->Arg(1000000)->Unit(benchmark::kMicrosecond);

void BM_OpenSpreadsheet(benchmark::State& state) {
  const ReportTable& t = *Table(static_cast<int32_t>(state.range(0)));
  for (auto _ : state) {
    Sheet sheet(t);
    sheet.RepaintAll();
    benchmark::DoNotOptimize(sheet.Table().rows);
  }
}
BENCHMARK(BM_OpenSpreadsheet)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_ReportCopy(benchmark::State& state) {
  const ReportTable& t = *Table(static_cast<int32_t>(state.range(0)));
  for (auto _ : state) {
    ReportTable copy;
    ReportCopy(copy, t);
    benchmark::DoNotOptimize(copy.rows);
    ReportFree(copy);
  }
}
BENCHMARK(BM_ReportCopy)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_CopyToClipboardFormats(benchmark::State& state) {
  Sheet sheet(*Table(static_cast<int32_t>(state.range(0))));
  for (auto _ : state) {
    size_t bytes = 0;
    WriteTableClipboardFormats(sheet, [&bytes](int, const std::string& b) { bytes += b.size(); });
    benchmark::DoNotOptimize(bytes);
  }
}
BENCHMARK(BM_CopyToClipboardFormats)->Arg(100000)->Unit(benchmark::kMillisecond);

// REPORT(ACTION=SHOW, FORMAT=CDF, UNIT=COPY): the widths fitted, then the
// comma-delimited writer to a file.
void BM_ReportExportCdf(benchmark::State& state) {
  ReportTable& t = *Table(static_cast<int32_t>(state.range(0)));
  const std::string path = "/tmp/molv_tables_bench.cdf";
  for (auto _ : state) {
    ReportFitColumnWidths(t, kReportAllColumns);
    FileOutputTarget out(path);
    ReportExport(t, 14, out);
  }
  std::remove(path.c_str());
}
BENCHMARK(BM_ReportExportCdf)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
