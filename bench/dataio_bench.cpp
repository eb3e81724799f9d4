// The import and export engines at scale:
//  - 10^6 daily values compacted to monthly averages (series by series, the
//    values handed over as doubles, as the native reader does); target under
//    0.1 s a read;
//  - 100 series of 10^4 monthly values through WriteSeriesTable by
//    observation with dates to a writer that only counts; target under 0.1 s.
#include <benchmark/benchmark.h>

#include <vector>

#include "core/report/cellwriters.h"
#include "core/io/fieldtokens.h"
#include "core/base/mem.h"
#include "core/base/missing.h"
#include "core/workspace/ranges.h"
#include "core/workspace/reserved.h"
#include "core/workspace/series.h"
#include "dataio/engine/datahooks.h"
#include "dataio/engine/engineflags.h"
#include "dataio/engine/exportengine.h"
#include "dataio/engine/importengine.h"

namespace {

// Drives the import and export engines through their callbacks, with no real file on either side.
// For import, DoubleSource plays the reader: ReadSeriesBySeries calls its static functions, which
// serve one vector of doubles as a daily series, and the data hooks store the result in X. For
// export, hooks over a list of workspace series feed WriteSeriesTable, whose cells go to
// CountingWriter. Both benchmarks share one process-wide workspace, so it is set up once, behind a
// static, before either creates a series.
void Workspace() {
  static const bool ready = [] {
    MemInitialize(32768);
    SeriesTableInit();
    DefineReservedNames();
    return true;
  }();
  (void)ready;
}

// The base is the day number of the same date that the start fields give, so the two must be
// changed together.
CalendarScheme Daily() {
  CalendarScheme c;
  c.kind = kFreqEveryNDays;
  c.param = 1;
  c.start_year = 1700;
  c.start_period = 1;
  c.start_day = 1;
  c.base = static_cast<int32_t>(DayNumberFromDate(1700, 1, 1));
  return c;
}

CalendarScheme Monthly() {
  CalendarScheme c;
  c.base = 0;
  c.kind = kFreqPerYear;
  c.param = 12;
  c.start_year = 1700;
  c.start_period = 1;
  return c;
}

// One series of doubles, read value by value.
struct DoubleSource {
  // The callbacks are static functions with no object to hold their state, so the vector, the
  // cursor and the delivered flag live in function-local statics.
  static std::vector<double>& Values() {
    static std::vector<double> v;
    return v;
  }
  static size_t& At() {
    static size_t at;
    return at;
  }
  static bool& Delivered() {
    static bool done;
    return done;
  }
  // The cursor is advanced before the test, so it holds the 1-based number of the current value
  // and Classify and Value read At() - 1. With three values the calls give 1, 2 and 3 as true,
  // then 4 as false. Next must therefore succeed before either of them is called.
  static bool Next() { return ++At() <= Values().size(); }
  static int Classify() { return IsValidValue(Values()[At() - 1]) ? kTokenReal : kTokenNA; }
  static double Value() { return Values()[At() - 1]; }
  static bool Open() {
    SetReaderCallbacks(Next, [] {}, Classify, Value, nullptr, nullptr);
    Delivered() = false;
    return true;
  }
  // Hands out a single series, named X, and then reports the end. Open clears the flag, which lets
  // the next iteration read the series again.
  static bool NextSeries(SeriesHeader*) {
    if (Delivered()) return false;
    Delivered() = true;
    SetFieldToken("X", 1);
    return true;
  }
  static bool ReadSeries(SeriesHeader*) {
    Import().source = Daily();
    Import().observations = static_cast<int32_t>(Values().size());
    // Without this reset the cursor would still stand past the end after the first iteration, and
    // Next would fail at once.
    At() = 0;
    return true;
  }
};

// A million days from 1700 span about 2,738 years, so roughly 32,850 monthly averages come out of
// one read.
void BM_CompactDailyToMonthly(benchmark::State& state) {
  Workspace();
  const int64_t n = state.range(0);
  DoubleSource::Values().resize(static_cast<size_t>(n));
  for (int64_t i = 0; i < n; ++i) DoubleSource::Values()[static_cast<size_t>(i)] = 0.5 * static_cast<double>(i % 1000);
  SeriesRecord* x = SeriesFindOrCreateByName("X");
  for (auto _ : state) {
    // The reset comes before the target calendar is set, so it cannot undo that setting.
    ResetImportState();
    Import().target = Monthly();
    InstallDataHooks(&x, 1, EntryRange{});
    ReadSeriesBySeries(DoubleSource::Open, DoubleSource::NextSeries, nullptr, DoubleSource::ReadSeries, nullptr,
                       nullptr);
  }
  benchmark::DoNotOptimize(SeriesValueAt(x, 1));
  // Items are the daily values read, not the months stored.
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_CompactDailyToMonthly)->Arg(1000000)->Unit(benchmark::kMillisecond);

int64_t g_messages = 0;
void CountingWriter(OutputTarget&, int, int32_t, int32_t, const char*, const void* value, const char*) {
  ++g_messages;
  benchmark::DoNotOptimize(value);
}

void BM_WriteSeriesTable(benchmark::State& state) {
  Workspace();
  const int32_t series = static_cast<int32_t>(state.range(0)), length = static_cast<int32_t>(state.range(1));
  std::vector<SeriesRecord*> list;
  for (int32_t s = 0; s < series; ++s) {
    std::string name = "S";
    name += std::to_string(s);
    SeriesRecord* rec = SeriesFindOrCreateByName(name.c_str());
    EntryRange r;
    r.first = 1;
    r.last = length;
    EntryValues v = SeriesPrepareWrite(rec, &r).As<double>();
    // Entries are numbered from 1, and the value shows its place: series 2 at entry 10 holds 2.01.
    for (int32_t t = 1; t <= length; ++t) v[t] = s + 0.001 * t;
    list.push_back(rec);
  }
  DataEngine().dates = true;
  DataEngine().by_variable = false;
  for (auto _ : state) {
    // Cleared on every pass, so the counter reports the calls for one table rather than a sum over
    // the iterations.
    g_messages = 0;
    InstallSeriesListWriteHooks(list.data(), series, kRangeUnset, kRangeUnset, Monthly());
    StringOutputTarget out;
    WriteSeriesTable(series, CountingWriter, out, nullptr);
  }
  state.counters["messages"] = static_cast<double>(g_messages);
  state.SetItemsProcessed(state.iterations() * int64_t{series} * length);
}
BENCHMARK(BM_WriteSeriesTable)->Args({100, 10000})->Unit(benchmark::kMillisecond);

}  // namespace
