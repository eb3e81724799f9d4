// The export engine: series tables through a recording cell writer, series
// by series through a recording series writer.
#include "dataio/engine/exportengine.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "core/base/workers.h"

#include "tests/dataio/engine/engine_fixture.h"

namespace {

// Every message as code(row,column,text or value), the way the writer got it.
std::vector<CellHeaderRecord>& Descriptors() {
  static std::vector<CellHeaderRecord> d;
  return d;
}
void RecordingCellWriter(OutputTarget& out, int message, int32_t row, int32_t column, const char* text,
                         const void* value, const char*) {
  std::string m = std::to_string(message);
  std::string quoted = "\"";
  quoted += text ? text : "";
  quoted += '"';
  switch (message) {
    case kCellBeginTable:
    case kCellBlockBreak:
    case kCellMissing: m += FormatToString("(%d,%d)", row, column); break;
    case kCellBeginRow:
    case kCellEndRow: m += FormatToString("(%d)", row); break;
    case kCellText: m += FormatToString("(%d,%s)", row, quoted); break;
    case kCellHeader:
      Descriptors().push_back(*static_cast<const CellHeaderRecord*>(value));
      [[fallthrough]];
    case kCellDateLabel: m += FormatToString("(%d,%d,%s)", row, column, quoted); break;
    case kCellReal:
      // The value message points at the WriteItem, which begins with the value.
      m += FormatToString("(%d,%d,%s)", row, column,
                          FormatToString("%.17g", static_cast<const WriteItem*>(value)->value));
      break;
    default: break;
  }
  out.Write(m + " ");
}

class ExportEngineTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    Export() = ExportState{};
    Descriptors().clear();
  }
  static std::string Table(int32_t count, const CellWriterOptions* options = nullptr) {
    StringOutputTarget out;
    WriteSeriesTable(count, RecordingCellWriter, out, options);
    std::string s = out.text();
    if (!s.empty()) s.pop_back();
    return s;
  }
};

const MemoryWriteList::Entry kMonthly{"M", PerYear(12, 1990, 1), {1, 2, 3, 4, 5, 6}};
const MemoryWriteList::Entry kQuarterly{"Q", PerYear(4, 1990, 1), {10, 20}};

TEST_F(ExportEngineTest, MonthlyAndQuarterlyByObservationGiveAMonthlyTable) {
  DataEngine().dates = true;
  MemoryWriteList::Install({kMonthly, kQuarterly});
  std::string want = R"(1(7,3) 2(0) 4(0,0,"") 4(0,1,"M") 4(0,2,"Q") 3(0))";
  for (int k = 1; k <= 6; ++k) {
    want += FormatToString(R"( 2(%d) 7(%d,0,"1990:%02d") 8(%d,1,%d))", k, k, k, k, k);
    want += k == 1 ? " 8(1,2,10)" : k == 4 ? " 8(4,2,20)" : FormatToString(" 11(%d,2)", k);
    want += FormatToString(" 3(%d)", k);
  }
  want += " 12 13";
  EXPECT_EQ(Table(2), want);
  EXPECT_EQ(Export().observations, 6);
  EXPECT_EQ(Export().common.param, 12);
  ASSERT_EQ(Descriptors().size(), 3u);
  EXPECT_EQ(Descriptors()[0].kind, 7);
  EXPECT_EQ(Descriptors()[0].width, GetDateLabelLength(PerYear(12, 1990, 1), true));
  ASSERT_NE(Descriptors()[0].calendar, nullptr);
  EXPECT_EQ(Descriptors()[0].calendar->param, 12);
  EXPECT_EQ(Descriptors()[1].kind, 8);
  EXPECT_EQ(Descriptors()[1].width, 14);
  EXPECT_EQ(Descriptors()[1].calendar, nullptr);
}

TEST_F(ExportEngineTest, ByVariableBlocksBreakEveryFourValuesWithTheirDate) {
  DataEngine().dates = true;
  DataEngine().by_variable = true;
  MemoryWriteList::Install({kMonthly});
  CellWriterOptions options;
  options.per_block = 4;
  EXPECT_EQ(Table(1, &options),
            R"(1(2,7) 2(1) 5(1,0) 7(1,0,"1990:01") 8(1,1,1) 8(1,2,2) 8(1,3,3) 8(1,4,4) )"
            R"(5(1,4) 7(1,4,"1990:05") 8(1,5,5) 8(1,6,6) 3(1) 12 13)");
}

TEST_F(ExportEngineTest, ByVariableWithoutBlocksHasADateLineAndNames) {
  DataEngine().dates = true;
  DataEngine().by_variable = true;
  MemoryWriteList::Install({kQuarterly, {"E", PerYear(4, 1990, 2), {7}}});
  EXPECT_EQ(Table(2), R"(1(3,3) 2(0) 10 7(0,1,"1990:01") 7(0,2,"1990:02") 3(0) )"
                      R"(2(1) 6(1,"Q") 8(1,1,10) 8(1,2,20) 3(1) 2(2) 6(2,"E") 11(2,1) 8(2,2,7) 3(2) 12 13)");
}

TEST_F(ExportEngineTest, AnnualWithSemiAnnualIsTwoAYear) {
  DataEngine().dates = true;
  MemoryWriteList::Install({{"A", PerYear(1, 1990, 1), {1, 2}}, {"S", PerYear(2, 1990, 1), {10, 20}}});
  EXPECT_EQ(Table(2), R"(1(5,3) 2(0) 4(0,0,"") 4(0,1,"A") 4(0,2,"S") 3(0) )"
                      R"(2(1) 7(1,0,"1990:01") 8(1,1,1) 8(1,2,10) 3(1) 2(2) 7(2,0,"1990:02") 11(2,1) 8(2,2,20) 3(2) )"
                      R"(2(3) 7(3,0,"1991:01") 8(3,1,2) 11(3,2) 3(3) 2(4) 7(4,0,"1991:02") 11(4,1) 11(4,2) 3(4) 12 13)");
}

TEST_F(ExportEngineTest, EveryNaNIsWrittenAsMissing) {
  // NaNs other than the missing value (from a file or another program) would
  // print as "nan", which no reader takes for missing.
  auto nan_with = [](uint64_t bits) {
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
  };
  const double quiet = nan_with(0x7FFC000000000000ULL), negative = nan_with(0xFFFF000000000001ULL);
  ASSERT_TRUE(IsValidValue(quiet) && IsValidValue(negative));
  MemoryWriteList::Install({{"X", UndatedCalendar(), {1, quiet, negative, MissingValue}}});
  EXPECT_EQ(Table(1), R"(1(5,1) 2(0) 4(0,0,"X") 3(0) 2(1) 8(1,0,1) 3(1) 2(2) 11(2,0) 3(2) )"
                      R"(2(3) 11(3,0) 3(3) 2(4) 11(4,0) 3(4) 12 13)");
}

TEST_F(ExportEngineTest, NoDefinedSeriesWarnsAndWritesNoValues) {
  MemoryWriteList::Install({{"EMPTY", PerYear(4, 1990, 1), {}}});
  EXPECT_EQ(Table(1), R"(1(1,1) 2(0) 4(0,0,"EMPTY") 3(0) 12 13)");
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0], "No usable entries in the range");
  Messages().clear();
  MemoryWriteList::Install({{"EMPTY", PerYear(4, 1990, 1), {}}});
  DataEngine().by_variable = true;
  EXPECT_EQ(Table(1), R"(1(1,1) 2(0) 6(0,"EMPTY") 3(0) 12 13)");
  EXPECT_EQ(Messages().size(), 1u);
}

TEST_F(ExportEngineTest, APreCheckThatFailsWritesNothing) {
  MemoryWriteList::Install({kMonthly});
  Export().hooks.pre_check = [] { return false; };
  EXPECT_EQ(Table(1), "");
}

TEST_F(ExportEngineTest, CalendarsThatCannotMeetAreRefused) {
  CalendarScheme panel = PerYear(4, 1990, 1);
  panel.structure = kCalendarPanel;
  panel.per = 4;
  const std::pair<const char*, CalendarScheme> partners[] = {
      {"undated", UndatedCalendar()},
      {"five a year", PerYear(5, 1990, 1)},
      {"daily", DayBased(kFreqDaysPerWeek, 5, 1990, 1, 1)},
      {"panel", panel},
  };
  for (const auto& [what, calendar] : partners) {
    SCOPED_TRACE(what);
    MemoryWriteList::Install({kMonthly, {"B", calendar, {1, 2}}});
    EXPECT_EQ(ErrorCode([&] { Table(2); }), 1838);
  }
}

// The series-by-series driver, recorded.
std::string& Written() {
  static std::string s;
  return s;
}
SeriesWriter RecordingSeriesWriter() {
  SeriesWriter w;
  w.begin = [](void*) { Written() += "begin "; };
  w.begin_series = [](void*, WriteItem* item, const SeriesHeader* header) {
    Written() += FormatToString("%s[%d..%d] (%s) ", item->name, item->first, item->last, header->comments[0]);
  };
  w.write_value = [](void*, WriteItem* item) { Written() += FormatToString("%.17g ", item->value); };
  w.end_series = [](void*, WriteItem*) { Written() += "end "; };
  w.finish = [](void*) { Written() += "finish"; };
  return w;
}

TEST_F(ExportEngineTest, SeriesBySeriesWritesEachDefinedSeriesWhole) {
  Written().clear();
  MemoryWriteList::Install({kQuarterly, {"EMPTY", PerYear(4, 1990, 1), {}}, {"T", PerYear(1, 1990, 1), {1.5}}});
  WriteSeriesBySeries(3, RecordingSeriesWriter(), nullptr);
  EXPECT_EQ(Written(), "begin Q[1..2] (about Q) 10 20 end T[1..1] (about T) 1.5 end finish");
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0], "No usable entries in the range");
}

TEST_F(ExportEngineTest, WorkspaceSeriesGoOutOverTheirDataOrTheRangeGiven) {
  // A: data at 3..5; B: none. The range's unset end takes A's data end; values
  // outside the data are missing.
  SeriesRecord* a = MakeSeries("A", 3, {1, 2, 3});
  SeriesRecord* b = SeriesFindOrCreateByName("B");
  SeriesRecord* list[] = {a, b};
  Written().clear();
  InstallSeriesListWriteHooks(list, 2, 2, kRangeUnset, PerYear(4, 1990, 1));
  WriteSeriesBySeries(2, RecordingSeriesWriter(), nullptr);
  EXPECT_EQ(Written(), "begin A[2..5] () NA 1 2 3 end finish");
  EXPECT_EQ(Messages().size(), 1u);

  Written().clear();
  InstallSeriesListWriteHooks(list, 1, kRangeUnset, kRangeUnset, PerYear(4, 1990, 1),
                              [](int32_t, SeriesHeader* h) {
                                StrCopyN(h->comments[0], "the header", kHeaderCommentLength - 1);
                                h->comment_count = 1;
                              });
  WriteSeriesBySeries(1, RecordingSeriesWriter(), nullptr);
  EXPECT_EQ(Written(), "begin A[3..5] (the header) 1 2 3 end finish");
}

// The CDF writer cell by cell: the same writer under another address, so the
// table is not made in blocks of lines.
void CdfCellByCell(OutputTarget& out, int message, int32_t row, int32_t column, const char* text, const void* value,
                   const char* format) {
  CdfCellWriter(out, message, row, column, text, value, format);
}

// A workspace series holding the values from entry `first` (no data when
// there are none).
SeriesRecord* StoreSeries(const char* name, int32_t first, const std::vector<double>& values) {
  SeriesRecord* s = SeriesFindOrCreateByName(name);
  if (values.empty()) return s;
  EntryRange r;
  r.first = first;
  r.last = first + static_cast<int32_t>(values.size()) - 1;
  EntryValues v = SeriesPrepareWrite(s, &r).As<double>();
  for (size_t i = 0; i < values.size(); ++i) v[first + static_cast<int64_t>(i)] = values[i];
  return s;
}

// The table of two workspace series (range first..last) on that many threads.
std::string ListedTable(CellWriter writer, int threads, SeriesRecord* const* list, int32_t first, int32_t last,
                        const CalendarScheme& calendar) {
  SetWorkerThreads(threads);
  InstallSeriesListWriteHooks(list, 2, first, last, calendar);
  StringOutputTarget out;
  WriteSeriesTable(2, writer, out, nullptr);
  SetWorkerThreads(0);
  return out.text();
}

// Lines made in blocks on 1, 2 and 8 threads are the lines the writer makes
// cell by cell: more lines than a block, missing values inside and where a
// series has no data, with and without the date column.
TEST_F(ExportEngineTest, CdfLinesInBlocksAreTheCellByCellLinesOnAnyThreads) {
  const int32_t n = 40000;
  std::vector<double> a(n), b(n / 2);
  for (int32_t i = 0; i < n; ++i) a[static_cast<size_t>(i)] = std::sin(i * 0.37) * std::pow(10.0, i % 23 - 11);
  for (int32_t i = 0; i < n / 2; ++i) b[static_cast<size_t>(i)] = i % 7 == 0 ? std::numeric_limits<double>::quiet_NaN() : i * 0.25;
  SeriesRecord* list[] = {StoreSeries("A", 1, a), StoreSeries("B", 100, b)};
  for (bool dates : {false, true}) {
    DataEngine().dates = dates;
    auto table = [&](CellWriter writer, int threads) {
      return ListedTable(writer, threads, list, kRangeUnset, kRangeUnset, PerYear(4, 1990, 1));
    };
    const std::string reference = table(CdfCellByCell, 1);
    EXPECT_EQ(std::count(reference.begin(), reference.end(), '\n'), n + 1);
    for (int threads : {1, 2, 8}) EXPECT_TRUE(table(CdfCellWriter, threads) == reference) << threads << " threads";
  }
  DataEngine().dates = false;
}

// Awkward values and calendars: the lines made in blocks are byte for byte
// the cell-by-cell lines. Values: missing, NaN, infinities (both missing),
// signed zeros, denormals, extremes, whole numbers either side of 2^53 and
// with trailing zeros; tables of no row, one row, and more rows than two
// blocks; calendars read by an offset (periods, positions) or mapped key by
// key (days, panels with "//" in their labels, a monthly with a quarterly).
TEST_F(ExportEngineTest, CdfLinesInBlocksKeepAwkwardValuesAndLabels) {
  const double kAwkward[] = {MissingValue, std::numeric_limits<double>::quiet_NaN(), -0.0, 0.0,
                             5e-324, -2.2250738585072009e-308, 2.2250738585072014e-308, 1e300, -1.7976931348623157e308,
                             double(INFINITY), -double(INFINITY), 1, -7, 10, 100000, 1e6, -1.2e7, 123456789012345,
                             1e15, 1e16, 9007199254740991.0, 9007199254740992.0, 9007199254740994.0, 1e21, 0.1,
                             1.0 / 3, 249999.75, -0.001, 1e-7};
  constexpr int32_t kCount = sizeof kAwkward / sizeof kAwkward[0];
  auto values = [&](int32_t n, int32_t shift) {
    std::vector<double> v(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) v[static_cast<size_t>(i)] = kAwkward[(i * 7 + shift) % kCount] * (i % 3 ? 1 : -1);
    return v;
  };
  CalendarScheme panel = PerYear(1, 1990, 1);
  panel.structure = kCalendarPanel;
  panel.per = 5;
  struct Case {
    const char* what;
    CalendarScheme calendar;
    int32_t rows;    // of the first series, from entry 1
    int32_t second;  // the second series' first entry (it has half as many rows, rounded up)
    int32_t first = kRangeUnset, last = kRangeUnset;
  };
  const Case cases[] = {
      {"quarterly, one row", PerYear(4, 1990, 3), 1, 1},
      {"quarterly, more than two blocks", PerYear(4, 1990, 3), 70000, 40},
      {"undated, the range past the data", UndatedCalendar(), 3000, 2, -5, 3100},
      {"annual from a two-digit year", PerYear(1, 57, 1), 60, 3},
      {"five days a week", DayBased(kFreqDaysPerWeek, 5, 1999, 12, 30), 3000, 7},
      {"panel", panel, 37, 4},
      {"no row: nothing defined", PerYear(4, 1990, 1), 0, 1},
  };
  char suffix = '0';  // series of their own for each case
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<double> a = values(c.rows, 0), b = values((c.rows + 1) / 2, 5);
    const std::string name_a = std::string("A") + suffix, name_b = std::string("B") + suffix++;
    SeriesRecord* list[] = {StoreSeries(name_a.c_str(), 1, a), StoreSeries(name_b.c_str(), c.second, b)};
    for (bool dates : {false, true}) {
      DataEngine().dates = dates;
      auto table = [&](CellWriter writer, int threads) {
        return ListedTable(writer, threads, list, c.first, c.last, c.calendar);
      };
      const std::string reference = table(CdfCellByCell, 1);
      for (int threads : {1, 2, 8}) EXPECT_TRUE(table(CdfCellWriter, threads) == reference) << threads << " threads";
      if (c.rows == 1) {
        EXPECT_EQ(reference, std::string(dates ? "\"\",\"A0\",\"B0\"\n\"1990:03\"," : "\"A0\",\"B0\"\n") +
                                 "NA,2.225073858507201e-308\n");
      }
    }
  }
  DataEngine().dates = false;

  // Series of their own calendars, fetched on this thread.
  std::vector<double> monthly = values(50000, 1), quarterly = values(20000, 2);
  const std::string monthly_name = "M", quarterly_name = "Q";
  for (bool dates : {false, true}) {
    DataEngine().dates = dates;
    auto table = [&](CellWriter writer, int threads) {
      SetWorkerThreads(threads);
      MemoryWriteList::Install({{monthly_name, PerYear(12, 1990, 2), monthly}, {quarterly_name, PerYear(4, 1991, 1), quarterly}});
      StringOutputTarget out;
      WriteSeriesTable(2, writer, out, nullptr);
      SetWorkerThreads(0);
      return out.text();
    };
    const std::string reference = table(CdfCellByCell, 1);
    for (int threads : {1, 8}) EXPECT_TRUE(table(CdfCellWriter, threads) == reference) << threads << " threads";
  }
  DataEngine().dates = false;
}

}  // namespace
