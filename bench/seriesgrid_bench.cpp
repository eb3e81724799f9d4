// The series grid's model, against its yardsticks in the same run:
// - loading a quarterly series of 10^6 entries into the grid against copying
//   the values alone (the window's share of EDIT; target for the whole
//   window: at most 1.5x of reading the series headless);
// - Page Down (and back up) on that series against a 40-entry series (at most
//   1.2x).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "app/model/tsedit.h"
#include "framework/model/scrolling.h"
#include "tests/core/calendar/calendar_schemes.h"

namespace {
constexpr int32_t kZero = 8, kRow = 20;

const std::vector<double>& Values(size_t n) {
  static std::vector<double> big, small;
  std::vector<double>& v = n > 40 ? big : small;
  if (v.size() != n) {
    v.resize(n);
    for (size_t i = 0; i < n; ++i) v[i] = 0.25 * static_cast<double>(i % 1000) + 1.5;
  }
  return v;
}

class Grid : public TSEditModel {
 public:
  explicit Grid(const std::vector<double>& values) : values_(values) {
    SetSeriesInfo("X", PerYear(4, 1000, 3), static_cast<int32_t>(values.size()));
    LoadValues();
    SetUpTable();
    SetMetrics(kZero, kRow);
    // A window of 6 columns and 30 rows.
    LayoutToClient({RowHeaderWidth(), 40, RowHeaderWidth() + 6 * ColumnWidth(), 40 + 30 * kRow});
    LoadEditBar();
  }
  void LoadSeriesValues(double* out, int32_t count) override {
    std::copy(values_.begin(), values_.begin() + count, out);
  }

 private:
  const std::vector<double>& values_;
};

void BM_LoadGrid(benchmark::State& state) {
  const std::vector<double>& v = Values(1000000);
  for (auto _ : state) {
    Grid g(v);
    benchmark::DoNotOptimize(g.Last());
  }
}
BENCHMARK(BM_LoadGrid)->Unit(benchmark::kMillisecond);

void BM_CopyValues(benchmark::State& state) {
  const std::vector<double>& v = Values(1000000);
  for (auto _ : state) {
    std::vector<double> copy(v.size() + TSEditModel::kSpare);
    std::copy(v.begin(), v.end(), copy.begin());
    benchmark::DoNotOptimize(copy.data());
  }
}
BENCHMARK(BM_CopyValues)->Unit(benchmark::kMillisecond);

void PageDownAndUp(benchmark::State& state, size_t n) {
  Grid g(Values(n));
  for (auto _ : state) {
    g.NavigationKey(navkey::kPageDown);
    g.NavigationKey(navkey::kPageUp);
    benchmark::DoNotOptimize(g.Current());
  }
}
void BM_PageDownLongSeries(benchmark::State& state) { PageDownAndUp(state, 1000000); }
void BM_PageDownShortSeries(benchmark::State& state) { PageDownAndUp(state, 40); }
BENCHMARK(BM_PageDownLongSeries);
BENCHMARK(BM_PageDownShortSeries);
}  // namespace
