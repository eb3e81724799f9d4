#include "dataio/editing/datasession.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "core/base/missing.h"
#include "tests/dataio/native/native_fixture.h"

namespace {

// A file of three series: A quarterly, B monthly, C a panel of 3 a person.
class DataFileSessionTest : public ScratchTest<WorkspaceTest> {
 protected:
  void SetUp() override {
    ScratchTest<WorkspaceTest>::SetUp();
    std::FILE* f = NewFile("f.mol");
    DataFileHandle h;
    CreateDataFile(f, &h, 4);
    AppendSeries(&h, "A", PerYear(4, 1990, 3), 40, 1.0);
    AppendSeries(&h, "B", PerYear(12, 1995, 11), 70, 100.0);
    CalendarScheme panel = PerYear(1, 2000, 1);
    panel.structure = kCalendarPanel;
    panel.per = 3;
    AppendSeries(&h, "C", panel, 9, -5.0);
    ASSERT_TRUE(FlushDataFile(&h));
    std::fflush(f);
  }
  void TearDown() override {
    FailDataFileWriteAt(0);
    ScratchTest<WorkspaceTest>::TearDown();
  }
  // Every series but one: its record, stored calendar, offset and the bytes
  // of its values.
  using Kept = std::tuple<int32_t, FileCalendar, int32_t, std::vector<uint8_t>>;
  std::map<std::string, Kept> OtherSeries(DataFileSession& s, const std::string& except) {
    std::map<std::string, Kept> out;
    for (const DataFileSeriesInfo& e : s.Entries()) {
      if (e.name == except) continue;
      const std::vector<double> v = s.ReadSeries(e.record);
      std::vector<uint8_t> bytes(v.size() * sizeof(double));
      if (!v.empty()) std::memcpy(bytes.data(), v.data(), bytes.size());
      FileCalendar fc;
      EXPECT_TRUE(ToFileCalendar(e.calendar, &fc));
      out[e.name] = Kept{e.record, fc, e.offset, bytes};
    }
    return out;
  }
  // The file read afresh must be whole.
  void ExpectWholeFile() {
    std::FILE* f = std::fopen(Path("f.mol").c_str(), "rb");
    ASSERT_NE(f, nullptr);
    DataFileHandle h;
    ASSERT_TRUE(OpenDataFile(f, &h));
    EXPECT_EQ(ErrorCode([&] { CheckDataFileStructure(&h); }), 0);
    std::fclose(f);
  }
};

TEST_F(DataFileSessionTest, ListsAndReadsTheSeries) {
  DataFileSession s;
  s.Open(Path("f.mol"));
  const std::vector<DataFileSeriesInfo> e = s.Entries();
  ASSERT_EQ(e.size(), 3u);
  EXPECT_EQ(e[0].name, "A");
  EXPECT_EQ(e[1].name, "B");
  EXPECT_EQ(e[1].count, 70);
  EXPECT_EQ(e[1].calendar.param, 12);
  EXPECT_EQ(s.FindSeries("c"), e[2].record);
  EXPECT_EQ(s.FindSeries("D"), 0);
  const std::vector<double> b = s.ReadSeries(e[1].record);
  ASSERT_EQ(b.size(), 70u);
  EXPECT_EQ(b[69], 100.0 + 0.25 * 69);
}

TEST_F(DataFileSessionTest, RefusesWhatIsNoDataFile) {
  std::ofstream(Path("t.mol")) << "no data file at all";
  DataFileSession s;
  EXPECT_EQ(ErrorCode([&] { s.Open(Path("t.mol")); }), 1827);
  EXPECT_FALSE(s.IsOpen());
  EXPECT_EQ(ErrorCode([&] { s.Open(Path("none.mol")); }), 1803);
}

TEST_F(DataFileSessionTest, ReplacesOneSeriesAndKeepsTheOthers) {
  DataFileSession s;
  s.Open(Path("f.mol"));
  const int32_t b = s.FindSeries("B");
  const auto others = OtherSeries(s, "B");
  const std::vector<double> values = {MissingValue, 2.5, -1e300, 7.0};
  const CalendarScheme from = PerYear(12, 1995, 10);
  EXPECT_EQ(s.ReplaceSeries(b, "B", from, values), b);
  ExpectWholeFile();
  EXPECT_EQ(s.ReadSeries(b).size(), 4u);
  EXPECT_EQ(s.ReadSeries(b)[2], -1e300);
  EXPECT_FALSE(IsValidValue(s.ReadSeries(b)[0]));
  EXPECT_EQ(s.Entry(b).calendar.start_period, 10);
  EXPECT_EQ(OtherSeries(s, "B"), others);
  EXPECT_FALSE(HasTemporaries());

  // Read afresh, the file says the same.
  DataFileSession again;
  again.Open(Path("f.mol"));
  ASSERT_EQ(again.ReadSeries(b).size(), 4u);
  EXPECT_EQ(again.ReadSeries(b)[1], 2.5);
  EXPECT_EQ(again.ReadSeries(b)[3], 7.0);
}

TEST_F(DataFileSessionTest, NewSeriesGoLastUnderAFreeValidName) {
  DataFileSession s;
  s.Open(Path("f.mol"));
  CalendarScheme panel = s.Entry(s.FindSeries("C")).calendar;
  // From the second person's second year on: the panel keeps its start.
  const int32_t r = s.ReplaceSeries(0, "new", panel, {1, 2, 3}, 5);
  const std::vector<DataFileSeriesInfo> e = s.Entries();
  ASSERT_EQ(e.size(), 4u);
  EXPECT_EQ(e[3].record, r);
  EXPECT_EQ(e[3].name, "NEW");
  EXPECT_EQ(e[3].offset, 4);
  EXPECT_EQ(e[3].calendar.start_year, 2000);
  EXPECT_EQ(ErrorCode([&] { s.ReplaceSeries(0, "a", panel, {1}); }), 1831);
  EXPECT_EQ(ErrorCode([&] { s.ReplaceSeries(0, "1X", panel, {1}); }), 113);
  EXPECT_EQ(s.Entries().size(), 4u);
  ExpectWholeFile();
}

TEST_F(DataFileSessionTest, AFileChangedSinceItWasOpenedIsLeftAlone) {
  DataFileSession s;
  s.Open(Path("f.mol"));
  { std::ofstream(Path("f.mol"), std::ios::app | std::ios::binary) << std::string(256, '\0'); }
  const std::vector<uint8_t> before = Bytes(Path("f.mol"));
  EXPECT_EQ(ErrorCode([&] { s.ReplaceSeries(s.FindSeries("A"), "A", PerYear(4, 1990, 3), {1.0}); }), 1885);
  EXPECT_EQ(Bytes(Path("f.mol")), before);
}

// A session opened read-only changes nothing in its file, by any change;
// writing its series to another file is still allowed.
TEST_F(DataFileSessionTest, AReadOnlySessionRefusesEveryChange) {
  DataFileSession s;
  s.Open(Path("f.mol"));
  s.SetReadOnly(true);
  const std::vector<uint8_t> before = Bytes(Path("f.mol"));
  const int32_t a = s.FindSeries("A");
  const std::function<void()> changes[] = {
      [&] { s.ReplaceSeries(a, "A", PerYear(4, 1990, 3), {1.0}); },
      [&] { s.DeleteSeries({a}); },
      [&] { s.SetNameAndComments(a, "Z", {"renamed"}); },
      [&] { s.AppendSeriesFrom(Path("f.mol"), {}); },
      [&] { s.StoreSeries({{"N", PerYear(1, 2000, 1), 1, {1, 2}, {}}}); },
  };
  for (const auto& change : changes) EXPECT_EQ(ErrorCode(change), 1897);
  EXPECT_EQ(Bytes(Path("f.mol")), before);
  s.WriteSeriesTo(Path("copy.mol"), {a});
  DataFileSession copy;
  copy.Open(Path("copy.mol"));
  EXPECT_EQ(copy.ReadSeries(copy.FindSeries("A")), s.ReadSeries(a));
}

// Every write, flush, sync and rename failing in turn: the file stays as it
// was, the session reads it on, and the next try succeeds.
TEST_F(DataFileSessionTest, AFailedWriteLeavesTheFileAsItWas) {
  const std::vector<uint8_t> before = Bytes(Path("f.mol"));
  const std::vector<double> values(100, 3.25);
  std::vector<uint8_t> after;
  int64_t writes = 0;
  {
    DataFileSession s;
    s.Open(Path("f.mol"));
    FailDataFileWriteAt(0);
    s.ReplaceSeries(s.FindSeries("A"), "A", PerYear(4, 1989, 1), values);
    writes = DataFileWriteCount();
    after = Bytes(Path("f.mol"));
  }
  ASSERT_GT(writes, 3);
  for (int64_t k = 1; k <= writes; ++k) {
    std::ofstream(Path("f.mol"), std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(before.data()), static_cast<std::streamsize>(before.size()));
    DataFileSession s;
    s.Open(Path("f.mol"));
    const int32_t a = s.FindSeries("A");
    FailDataFileWriteAt(k);
    const int32_t code = ErrorCode([&] { s.ReplaceSeries(a, "A", PerYear(4, 1989, 1), values); });
    FailDataFileWriteAt(0);
    if (k == writes) {
      // Only the sync of the folder failed: the new file is in place.
      EXPECT_EQ(code, 1808);
      EXPECT_EQ(Bytes(Path("f.mol")), after);
      continue;
    }
    // The rename reports the names it could not swap.
    EXPECT_TRUE(code == 1808 || code == 1835) << "write " << k << ": " << code;
    EXPECT_EQ(Bytes(Path("f.mol")), before) << "write " << k;
    EXPECT_FALSE(HasTemporaries()) << "write " << k;
    ASSERT_TRUE(s.IsOpen());
    EXPECT_EQ(s.ReadSeries(a).size(), 40u);
    s.ReplaceSeries(a, "A", PerYear(4, 1989, 1), values);
    EXPECT_EQ(Bytes(Path("f.mol")), after) << "write " << k;
  }
}

}  // namespace

// Damaged copies of the file (cut short, or a byte changed): the session
// opens them or refuses them with a numbered error, and what it opens it
// reads and changes without harm.
TEST_F(DataFileSessionTest, DamagedFilesAreRefusedOrHandled) {
  std::ifstream in(Path("f.mol"), std::ios::binary);
  const std::string whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GT(whole.size(), 256u);
  std::vector<std::string> damaged;
  for (size_t cut = 0; cut < whole.size(); cut += 61) damaged.push_back(whole.substr(0, cut));
  for (size_t at = 0; at < whole.size(); at += 37) {
    std::string flipped = whole;
    flipped[at] = static_cast<char>(flipped[at] ^ 0x5A);
    damaged.push_back(flipped);
  }
  for (const std::string& bytes : damaged) {
    std::ofstream(Path("m.mol"), std::ios::binary | std::ios::trunc) << bytes;
    DataFileSession s;
    const int32_t code = ErrorCode([&] {
      s.Open(Path("m.mol"));
      for (const DataFileSeriesInfo& e : s.Entries()) (void)s.ReadSeries(e.record);
      s.ReplaceSeries(0, "NEW", PerYear(4, 1990, 1), {1, 2, 3});
    });
    EXPECT_TRUE(code == 0 || code > 100) << code << " for " << bytes.size() << " bytes";
  }
}
