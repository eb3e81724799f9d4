// The Series and Graphics commands of the data-file editor on a data file
// and on the graph recorder.
#include "dataeditor/model/seriesmenus.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "core/base/missing.h"
#include "dataio/editing/datasession.h"
#include "dataio/native/datafile.h"
#include "graphics/format/graphdump.h"
#include "graphics/play/export.h"
#include "graphics/record/recorder.h"
#include "tests/core/calendar/calendar_schemes.h"
#include "tests/dataio/engine/engine_fixture.h"
#include "tests/error_of.h"

namespace {

class SeriesMenusTest : public FileEngineTest {
 protected:
  // Makes an empty data file and closes it again before the session opens it by path. The base
  // SetUp runs first because the path is built from dir_.
  void SetUp() override {
    FileEngineTest::SetUp();
    path_ = (dir_ / "f.mol").string();
    std::FILE* f = std::fopen(path_.c_str(), "w+b");
    DataFileHandle h;
    CreateDataFile(f, &h, 4);
    ASSERT_TRUE(FlushDataFile(&h));
    std::fclose(f);
    file_.Open(path_);
  }
  void TearDown() override {
    // Undoes SetUp in reverse: the session lets go of its file before the base fixture takes its
    // turn.
    file_.Close();
    FileEngineTest::TearDown();
  }
  // Returns the number by which Entry, ReadSeries and the menu commands refer to the series. The 0
  // stands for no existing series, so this adds one.
  int32_t Add(const std::string& name, const CalendarScheme& c, std::vector<double> v, int32_t first = 1) {
    return file_.ReplaceSeries(0, name, c, v, first);
  }
  static std::vector<double> Seq(int n, double from) {
    std::vector<double> v;
    for (int i = 0; i < n; ++i) v.push_back(from + i);
    return v;
  }
  std::string path_;
  DataFileSession file_;
};

TEST_F(SeriesMenusTest, FormPanelCoversTheCommonRangeForEachIndividual) {
  // The three series cover 1990-1999, 1995-2004 and 2000-2009. The panel spans them all, 1990 to
  // 2009, which makes 20 entries for each individual and 60 values in total.
  const int32_t a = Add("A", PerYear(1, 1990, 1), Seq(10, 100));
  const int32_t b = Add("B", PerYear(1, 1995, 1), Seq(10, 200));
  const int32_t c = Add("C", PerYear(1, 2000, 1), Seq(10, 300));
  const int32_t old = Add("P", PerYear(4, 1970, 1), Seq(3, 0));
  // The small-letter name finds the existing P, which is why the number stays the same and the
  // file still holds four series.
  const int32_t p = FormPanelSeries(file_, {a, b, c}, "p");
  EXPECT_EQ(p, old);  // the series of that name is replaced
  EXPECT_EQ(file_.Entries().size(), 4u);
  const DataFileSeriesInfo info = file_.Entry(p);
  EXPECT_EQ(info.calendar.structure, kCalendarPanel);
  EXPECT_EQ(info.calendar.per, 20);
  EXPECT_EQ(info.calendar.kind, kFreqPerYear);
  EXPECT_EQ(info.calendar.param, 1);
  EXPECT_EQ(info.calendar.start_year, 1990);
  const std::vector<double> v = file_.ReadSeries(p);
  ASSERT_EQ(v.size(), 60u);
  for (int i = 0; i < 3; ++i)
    for (int t = 0; t < 20; ++t) {
      // Individual i has data for ten years from 1990 + 5i and is missing elsewhere. For i = 1 and
      // t = 7 the year is 1997, two years after 1995, so v[27] must be 200 + 2 = 202.
      const int year = 1990 + t, from = 1990 + 5 * i;
      const double x = v[static_cast<size_t>(i * 20 + t)];
      if (year < from || year >= from + 10)
        EXPECT_TRUE(IsMissing(x)) << i << " " << year;
      else
        EXPECT_EQ(x, 100.0 * (i + 1) + (year - from)) << i << " " << year;
    }
  // An empty selection gives 0 and raises no error, whereas a name that starts with a digit is
  // refused.
  EXPECT_EQ(FormPanelSeries(file_, {}, "Q"), 0);
  EXPECT_EQ(ErrorOf([&] { FormPanelSeries(file_, {a}, "1BAD"); }), 113);
  // Annual and undated data share no calendar.
  const int32_t u = Add("U", UndatedCalendar(), Seq(3, 1));
  EXPECT_EQ(ErrorOf([&] { FormPanelSeries(file_, {a, u}, "Q"); }), 1838);
}

TEST_F(SeriesMenusTest, RedateMovesOnlyTwoDigitStartYearsOfDatedSeries) {
  const int32_t old = Add("OLD", PerYear(4, 95, 2), Seq(4, 1));
  const int32_t now = Add("NOW", PerYear(4, 1995, 2), Seq(4, 1));
  const int32_t und = Add("UND", UndatedCalendar(), Seq(4, 1));
  const int32_t day = Add("DAY", DayBased(kFreqDaysPerWeek, 5, 95, 3, 1), Seq(4, 1));
  // Only OLD and DAY are counted: NOW already has four digits and UND has no start year to move.
  EXPECT_EQ(RedateToFourDigits(file_, {old, now, und, day}), 2);
  EXPECT_EQ(file_.Entry(old).calendar.start_year, 1995);
  EXPECT_EQ(file_.Entry(old).calendar.start_period, 2);
  EXPECT_EQ(file_.Entry(now).calendar.start_year, 1995);
  EXPECT_FALSE(IsDatedScheme(file_.Entry(und).calendar));
  // A day-based calendar keeps its start as a day number, so the new year is checked through
  // `base` and not through start_year.
  EXPECT_EQ(file_.Entry(day).calendar.base, DayNumberFromDate(1995, 3, 1));
  EXPECT_EQ(file_.ReadSeries(old), Seq(4, 1));
}

TEST_F(SeriesMenusTest, ChangeStartDateGivesEverySelectedSeriesTheCalendar) {
  const int32_t a = Add("A", PerYear(4, 1990, 1), Seq(4, 1));
  const int32_t b = Add("B", UndatedCalendar(), Seq(6, 1));
  // The whole calendar is replaced, frequency included, and the undated series becomes dated.
  // Values are neither converted nor dropped: B keeps its six.
  ChangeStartDate(file_, {a, b}, PerYear(12, 2001, 3));
  for (int32_t r : {a, b}) {
    EXPECT_EQ(file_.Entry(r).calendar.param, 12);
    EXPECT_EQ(file_.Entry(r).calendar.start_year, 2001);
    EXPECT_EQ(file_.Entry(r).calendar.start_period, 3);
  }
  EXPECT_EQ(file_.ReadSeries(b), Seq(6, 1));
}

TEST(Transformations, VersionsAreRescaledIntoStackedBands) {
  // The data run from 1 to 25, a range of 24, and each version is moved up by half of that, 12.
  // The top band, number 4, thus ends at 25 + 48 = 73.
  const TransformationBands b = ComputeTransformations({1, 4, 9, 16, 25});
  ASSERT_TRUE(b.any);
  EXPECT_EQ(b.low, 1);
  EXPECT_EQ(b.half, 12);
  EXPECT_EQ(b.high, 1 + 24 + 48);
  EXPECT_EQ(b.label_offset, 0);
  // Version 1 is 2 sqrt(x) = 2, 4, ... 10: linear in its own range.
  const double expect1[] = {13, 19, 25, 31, 37};
  // The roots run from 2 to 10 and are stretched to a range of 24 above 1 + 12. The second one, 4,
  // gives 13 + (4 - 2) / 8 * 24 = 19.
  for (int i = 0; i < 5; ++i) EXPECT_DOUBLE_EQ(b.versions[1][i], expect1[i]);
  for (int k = 0; k < kTransformVersions; ++k) {
    // The ends of a band are known without its formula, since the smallest value goes to the
    // bottom and the largest to the top. A version that fell as x rose would have these two ends
    // swapped.
    EXPECT_DOUBLE_EQ(b.versions[k][0], 1 + 12.0 * k) << k;  // every version rises
    EXPECT_DOUBLE_EQ(b.versions[k][4], 25 + 12.0 * k) << k;
  }
  // 0 and -1: the log and root versions are missing there; 1/x of -1 is not.
  const TransformationBands z = ComputeTransformations({0, -1, 2, 3, MissingValue});
  for (int k : {2, 3}) EXPECT_TRUE(IsMissing(z.versions[k][0]) && IsMissing(z.versions[k][1])) << k;
  // Version 1 accepts 0, whose root exists, but not -1. Version 4 is the other way round, as 1/0
  // has no value and 1/-1 has one.
  EXPECT_FALSE(IsMissing(z.versions[1][0]));
  EXPECT_TRUE(IsMissing(z.versions[1][1]));
  EXPECT_TRUE(IsMissing(z.versions[4][0]));
  EXPECT_FALSE(IsMissing(z.versions[4][1]));
  for (int k = 0; k < kTransformVersions; ++k) EXPECT_TRUE(IsMissing(z.versions[k][4]));
  // A constant series is flat in each band, nothing divided by zero.
  for (double c : {5.0, 0.0}) {
    const TransformationBands f = ComputeTransformations({c, c, c});
    ASSERT_TRUE(f.any);
    // The data have no range here, yet the step between the bands must stay above zero or all
    // versions would be drawn on one line.
    EXPECT_GT(f.half, 0);
    // For the constant 0 some versions are missing throughout, so only the values present are
    // compared with the first of their band.
    for (int k = 0; k < kTransformVersions; ++k)
      for (double y : f.versions[k])
        if (!IsMissing(y)) { EXPECT_TRUE(std::isfinite(y) && y == f.versions[k][0]) << c << " " << k; }
  }
  // Without a single usable value there is nothing to scale, and `any` is the sign of that for the
  // caller.
  EXPECT_FALSE(ComputeTransformations({MissingValue, std::nan("")}).any);
}

TEST_F(SeriesMenusTest, TransformationsGraphMatchesItsRecording) {
  EditorSeries s{"X", PerYear(1, 1990, 1), 1, {1, 4, 9, 16, 25}};
  ASSERT_TRUE(RecordTransformationsGraph(s, EditorGraphSettings{}));
  const std::vector<uint8_t>& got = RecordingBytes();
  const std::string golden = std::string(MOLV_SOURCE_DIR) + "/tests/dataeditor/data/transformations.kpx";
  // With this variable set the golden file is rewritten before it is read, so that run compares
  // the recording with itself. Set it only when the drawing is meant to change.
  if (std::getenv("MOLV_GOLDEN_WRITE")) std::ofstream(golden, std::ios::binary).write(reinterpret_cast<const char*>(got.data()), static_cast<std::streamsize>(got.size()));
  std::ifstream in(golden, std::ios::binary);
  const std::vector<uint8_t> want{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  // Byte vectors are hard to compare by eye, so on a mismatch both recordings are dumped as text
  // to show where they differ. The byte comparison after this block still decides.
  if (got != want) {
    std::string a, b, error;
    DumpGraphFile(got.data(), got.size(), &a, &error);
    DumpGraphFile(want.data(), want.size(), &b, &error);
    EXPECT_EQ(a, b);
  }
  EXPECT_EQ(got, want);
  EXPECT_FALSE(RecordTransformationsGraph(EditorSeries{"M", PerYear(1, 1990, 1), 1, {MissingValue}}, {}));
}

// The axis of the Transformations graph dates its first value by the
// series' own first entry.
TEST_F(SeriesMenusTest, TransformationsGraphDatesTheSeriesOwnEntries) {
  // Exports the recording as HPGL, where LB starts a label, and returns four characters of the
  // first label that begins with 1. The start years used must therefore begin with 1. An empty
  // string means that no such label was found.
  const auto first_year_label = [](const EditorSeries& s) {
    EXPECT_TRUE(RecordTransformationsGraph(s, EditorGraphSettings{}));
    const std::vector<uint8_t>& bytes = RecordingBytes();
    std::string hpgl;
    EXPECT_EQ(ExportGraph(kGraphTypeHpgl, bytes.data(), bytes.size(), &hpgl).status, GraphExportStatus::kDone);
    const size_t at = hpgl.find("LB1");
    return at == std::string::npos ? std::string() : hpgl.substr(at + 2, 4);
  };
  EXPECT_EQ(first_year_label(EditorSeries{"X", PerYear(1, 1990, 1), 1, {1, 4, 9, 16, 25}}), "1990");
  // The values start at entry 3 of a calendar that begins in 1990, so the first one belongs to
  // 1992.
  EXPECT_EQ(first_year_label(EditorSeries{"X", PerYear(1, 1990, 1), 3, {1, 4, 9, 16, 25}}), "1992");
}

TEST(Scatter, RangesCoverEachPairInTheXCalendar) {
  EditorSeries x{"A", PerYear(4, 1990, 1), 1, {1, 2, 3, 4, 5, 6, 7, 8}};
  // B starts a year later: its pairs meet X's last four values only.
  EditorSeries y1{"B", PerYear(4, 1991, 1), 1, {10, -20, 30, 40, 99}};
  // C starts at 1990.3, which is entry 3 of X, and its first value is missing.
  EditorSeries y2{"C", PerYear(4, 1990, 3), 1, {MissingValue, 5}};
  const ScatterPlan p = PlanScatter(x, {y1, y2});
  EXPECT_EQ(p.title, "A x B");
  ASSERT_EQ(p.pairs.size(), 2u);
  // Pair ranges are counted in X's entries: B starts at 1991.1, entry 5, and its five values reach
  // entry 9, one past the end of X.
  EXPECT_EQ(p.pairs[0].first, 5);
  EXPECT_EQ(p.pairs[0].last, 9);
  EXPECT_EQ(p.pairs[1].first, 3);
  // The overall range runs from the smallest first entry to the largest last one over both pairs.
  EXPECT_EQ(p.first, 3);
  EXPECT_EQ(p.last, 9);
  EXPECT_TRUE(p.any);
  // This 3 is X's value at entry 3, where C is missing: X's limits follow the range of a pair even
  // where its other value is absent.
  EXPECT_EQ(p.x_min, 3);
  EXPECT_EQ(p.x_max, 8);
  // 99 lies past X's data: no pair holds it.
  EXPECT_EQ(p.y_min, -20);
  EXPECT_EQ(p.y_max, 40);
  EditorSeries u{"U", UndatedCalendar(), 1, {1}};
  // A dated and an undated series have no calendar in common, the same error as when forming a
  // panel from them.
  EXPECT_EQ(ErrorOf([&] { PlanScatter(x, {u}); }), 1838);
}

}  // namespace
