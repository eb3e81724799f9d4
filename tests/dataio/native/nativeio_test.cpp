// The native data file written by the export engine and read by the import
// engine.
#include "dataio/native/nativeio.h"

#include <cstring>

#include "dataio/native/datafile.h"
#include "dataio/native/fileops.h"
#include "tests/dataio/engine/engine_fixture.h"
#include "tests/dataio/native/native_fixture.h"

namespace {

using NativeIoTest = ScratchTest<EngineTest>;

const double NA = MissingValue;

// Compares bytes because == would call a NaN unequal to itself and -0.0 equal to 0.0.
bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Writes the listed series to a new version-4 file on the stream.
void WriteFile(std::FILE* f, std::vector<MemoryWriteList::Entry> list) {
  // The list is moved away here, so its size is taken below from the installed copy.
  MemoryWriteList::Install(std::move(list));
  DataFileHandle h;
  h.stream = f;
  h.version = 4;
  WriteSeriesBySeries(static_cast<int32_t>(MemoryWriteList::List().size()), NativeSeriesWriter(), &h);
}

// Reads the file on the stream into the target calendar (every series, or the
// listed ones), as DATA(FORMAT=MOL) does.
void ReadFile(std::FILE* f, const CalendarScheme& target, std::vector<SeriesRecord*> listed = {}) {
  // The reset comes before the target is set. The missing code a test puts in DataReader() before
  // calling has to outlast it: the 22.5 expected in the monthly test depends on that.
  ResetImportState();
  Import().target = target;
  // An empty list passes a count of zero, which asks for every series in the file.
  InstallDataHooks(listed.data(), static_cast<int32_t>(listed.size()), EntryRange{});
  // Besides going back to the start, this is the repositioning that C requires between writing and
  // reading on one update stream.
  std::rewind(f);
  DataReader().stream = f;
  ReadNativeDataFile();
}

TEST_F(NativeIoTest, SeriesWrittenAndReadBackKeepNamesOrderCalendarsAndEveryBit) {
  std::FILE* f = NewFile("round.mol");
  const CalendarScheme quarterly = PerYear(4, 1990, 1);
  // The last number is the workspace entry of the first value. Names are given in mixed case and
  // come back in capitals, padded to 16.
  WriteFile(f, {{"gdp", quarterly, {1.5, NA, -0.0}, 3},
                {"Cons", quarterly, {1e-300, 2}, 1},
                {"x_1", quarterly, {-4.25}, 6}});

  // The directory, through the record layer.
  DataFileHandle h;
  std::rewind(f);
  ASSERT_TRUE(OpenDataFile(f, &h));
  const char* names[] = {"GDP             ", "CONS            ", "X_1             "};
  // Entry 1 is 1990:1, so entry 3 is 1990:3, and entry 6 is one year and one quarter on, 1991:2.
  const int32_t years[] = {1990, 1990, 1991}, periods[] = {3, 1, 2};
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(NextDataFileEntry(&h));
    // Exactly 16 bytes with no closing zero, which is why the length is given when the string is
    // built.
    char name[16];
    GetDataFileEntryName(&h, name);
    EXPECT_EQ(std::string(name, 16), names[i]);
    CalendarScheme c;
    GetDataFileEntryCalendar(&h, &c);
    EXPECT_EQ(c.start_year, years[i]);
    EXPECT_EQ(c.start_period, periods[i]);
    char line[80];
    // The comment line keeps the name as it was written, "about gdp", though the directory holds
    // it in capitals.
    GetDataFileEntryComment(&h, 0, line);
    EXPECT_STREQ(line, ("about " + MemoryWriteList::List()[i].name).c_str());
  }
  EXPECT_FALSE(NextDataFileEntry(&h));

  // Read back into the same calendar: each series on its own entries, bit for bit.
  ReadFile(f, quarterly);
  struct Want {
    const char* name;
    int32_t first;
    std::vector<double> values;
  };
  for (const Want& w : {Want{"GDP", 3, {1.5, NA, -0.0}}, Want{"CONS", 1, {1e-300, 2}}, Want{"X_1", 6, {-4.25}}}) {
    SCOPED_TRACE(w.name);
    SeriesRecord* s = SeriesFindOrCreateByName(w.name);
    int32_t first, last;
    // The range spans missing values inside a series: GDP runs from entry 3 to 5 although entry 4
    // is missing.
    SeriesGetDefinedRange(s, &first, &last);
    EXPECT_EQ(first, w.first);
    EXPECT_EQ(last, w.first + static_cast<int32_t>(w.values.size()) - 1);
    for (size_t i = 0; i < w.values.size(); ++i)
      EXPECT_TRUE(SameBits(SeriesValueAt(s, w.first + static_cast<int32_t>(i)), w.values[i])) << i;
  }
  EXPECT_TRUE(g_messages.empty());
}

TEST_F(NativeIoTest, MonthlySeriesCompactIntoAQuarterlyWorkspace) {
  std::FILE* f = NewFile("monthly.mol");
  const std::vector<double> months = {3,  1,   2,  4,  NA, 6,  7,  8,  9,  0,  11, 12,
                                      13, -14, 15, NA, NA, NA, 19, 20, 21, 22, 23, -999};
  WriteFile(f, {{"X", PerYear(12, 1990, 1), months}});
  Import().compaction = kConvertAverage;
  SeriesRecord* x = SeriesFindOrCreateByName("X");
  ReadFile(f, PerYear(4, 1990, 1), {x});
  // A quarter averages the months that are present: (4 + 6) / 2 = 5 in the second quarter. It is
  // missing only when all three are, as in the sixth. Without a missing code, -999 counts as a
  // number and the last quarter is -954 / 3 = -318.
  EXPECT_TRUE(SameValues(Values(x, 1, 8), {2, 5, 8, 23.0 / 3, 14.0 / 3, NA, 20, (22 + 23 - 999) / 3.0}, 1e-15));

  // The MIS code turns the stored -999 into a missing value.
  const double code = -999;
  DataReader().na_code = &code;
  // Cleared so that the values checked next can only come from the second read. With -999 missing,
  // the last quarter is (22 + 23) / 2 = 22.5.
  SeriesClear(x);
  ReadFile(f, PerYear(4, 1990, 1), {x});
  EXPECT_TRUE(SameValues(Values(x, 7, 8), {20, 22.5}));
  EXPECT_TRUE(g_messages.empty());
}

TEST_F(NativeIoTest, AListedSeriesThatIsNotInTheFileIsNamed) {
  std::FILE* f = NewFile("one.mol");
  WriteFile(f, {{"A", PerYear(1, 1990, 1), {1, 2}}});
  // B exists in the workspace but not in the file. Its absence must not keep A from being read,
  // and it accounts for the single message.
  ReadFile(f, PerYear(1, 1990, 1), {SeriesFindOrCreateByName("A"), SeriesFindOrCreateByName("B")});
  EXPECT_TRUE(SameValues(Values(SeriesFindOrCreateByName("A"), 1, 2), {1, 2}));
  ASSERT_EQ(g_messages.size(), 1u);
  EXPECT_EQ(g_messages[0].first, 1830);
}

TEST_F(NativeIoTest, AFileThatIsNoDataFileReadsNothingQuietly) {
  std::FILE* f = NewFile("text.mol");
  std::fputs("1990:1 3.5\n1990:2 4.5\n", f);
  // No series are listed, so text mistaken for a data file would show up as new series in this
  // count.
  const int32_t before = SeriesCount();
  ReadFile(f, PerYear(4, 1990, 1));
  EXPECT_EQ(SeriesCount(), before);
  EXPECT_TRUE(g_messages.empty());
}

// Records written one at a time, or gathered into runs (fewer writes).
TEST_F(NativeIoTest, EveryFailedWriteIsError1808) {
  const std::vector<MemoryWriteList::Entry> list = {{"A", PerYear(1, 1990, 1), std::vector<double>(40, 1.0)},
                                                    {"B", PerYear(1, 1990, 1), {2}}};
  // Called here mainly for the previous limit it returns, which serves as the second case and is
  // put back at the end.
  const size_t limit = SetPendingRecordLimit(1);
  for (size_t waiting : {size_t{1}, limit}) {
    SCOPED_TRACE(waiting);
    SetPendingRecordLimit(waiting);
    // Zero makes no write fail. This clean run counts the writes, so that the inner loop can fail
    // each one in turn.
    FailDataFileWriteAt(0);
    WriteFile(NewFile("clean.mol"), list);
    const int64_t writes = DataFileWriteCount();
    // Guards against a loop that tests next to nothing: more than three writes when records go
    // singly, more than one when gathered.
    ASSERT_GT(writes, waiting == 1 ? 3 : 1);
    for (int64_t k = 1; k <= writes; ++k) {
      SCOPED_TRACE(k);
      // A new name for each pass, since the earlier streams stay open until tear-down.
      std::FILE* f = NewFile("fail" + std::to_string(waiting) + "_" + std::to_string(k) + ".mol");
      FailDataFileWriteAt(k);
      EXPECT_EQ(ErrorCode([&] { WriteFile(f, list); }), 1808);
    }
  }
  // Both settings outlive the test, so they are put back for the tests that follow.
  FailDataFileWriteAt(0);
  SetPendingRecordLimit(limit);
}

}  // namespace
