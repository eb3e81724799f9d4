/*
 * Builds data files in formats 3 and 4 through the handle calls, then checks the raw bytes on disk
 * and what a handle reads back. A series is added by selecting entry 0, naming it and writing its
 * values, after which its entry has a record number. Records are 256 bytes, numbered from 1 with
 * the header first; a series takes one entry record plus a chain of blocks holding up to 31 values
 * apiece. Written records may wait in memory, so a flush has to come before a test compares the
 * bytes it wrote. The pending limit and the injected write failure are set without a handle and
 * outlive a test unless put back.
 */
#include "dataio/native/datafile.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <map>
#include <random>

#include "core/base/missing.h"
#include "dataio/native/fileops.h"
#include "native_fixture.h"

namespace {

// Comparing bit patterns tells -0.0 from 0.0 and lets a NaN equal itself, which == on doubles does
// not. The memcpy reads the representation without breaking the aliasing rules.
uint64_t Bits(double v) {
  uint64_t b;
  std::memcpy(&b, &v, sizeof b);
  return b;
}

// Reads at a raw byte offset with no bounds check, so the whole field must lie inside the vector.
int32_t Le32(const std::vector<uint8_t>& bytes, size_t at) {
  return static_cast<int32_t>(GetOrderedInt32(bytes.data() + at, 1));
}
int16_t Le16(const std::vector<uint8_t>& bytes, size_t at) {
  return static_cast<int16_t>(GetOrderedInt16(bytes.data() + at, 1));
}
// Turns a record number, counted from 1, and an offset within that record into a file offset:
// At(6, 8) is 5 * 256 + 8 = 1288.
size_t At(int record, int offset) { return static_cast<size_t>(record - 1) * kDataRecordSize + static_cast<size_t>(offset); }

using DataFileTest = NativeFileTest;

TEST_F(DataFileTest, NewFileFlushedAtOnceIsOneHeaderRecord) {
  // The two formats keep the count of records in use at different offsets, 22 and 6. In a new file
  // it is 1, for the header itself.
  struct Case {
    int version;
    const char* magic;
    size_t in_use_at;
  } cases[] = {{4, "MOL4", 22}, {3, "MOLS", 6}};
  for (const Case& c : cases) {
    const std::string name = "new" + std::to_string(c.version) + ".mol";
    DataFileHandle h;
    CreateDataFile(NewFile(name), &h, c.version);
    ASSERT_TRUE(FlushDataFile(&h));
    const std::vector<uint8_t> bytes = Bytes(Path(name));
    ASSERT_EQ(bytes.size(), 256u) << c.version;
    // Comparing against a zeroed record also proves that the bytes outside the magic and the count
    // are zero, with nothing left over from memory.
    std::vector<uint8_t> expected(256, 0);
    std::memcpy(expected.data(), c.magic, 4);
    expected[c.in_use_at] = 1;
    EXPECT_EQ(bytes, expected) << c.version;
  }
}

// Three series of 40 values take records 2-4, 5-7 and 8-10; deleting the
// middle one puts its entry and then its blocks on the free chain, and the
// next series takes them back in that order before the file grows.
TEST_F(DataFileTest, DeletedSeriesRecordsAreReusedBeforeTheFileGrows) {
  DataFileHandle h;
  CreateDataFile(NewFile("reuse.mol"), &h, 4);
  AppendSeries(&h, "a", Annual(2000), 40, 1.0);
  AppendSeries(&h, "b", Annual(2000), 40, 2.0);
  AppendSeries(&h, "c", Annual(2000), 40, 3.0);
  ASSERT_TRUE(FlushDataFile(&h));
  // One header plus three series of one entry and two blocks gives 10 records, and 10 * 256 =
  // 2560.
  EXPECT_EQ(Bytes(Path("reuse.mol")).size(), 2560u);

  SelectDataFileEntry(&h, 5);
  ASSERT_EQ(EntryName(&h), "B               ");
  DeleteDataFileEntry(&h);
  EXPECT_EQ(EntryName(&h), "C               ");  // the successor is current
  EXPECT_EQ(h.header.free_head, 5);
  AppendSeries(&h, "d", Annual(2000), 40, 4.0);
  // The entry of D takes record 5 and its two blocks take 6 and 7. That empties the free chain, so
  // records in use stays at 10 below.
  EXPECT_EQ(GetDataFileEntryRecord(&h), 5);
  ASSERT_TRUE(FlushDataFile(&h));

  EXPECT_EQ(Bytes(Path("reuse.mol")), Bytes(Fixture("expected_reuse_v4.mol")));
  EXPECT_EQ(h.header.series_count, 3);
  EXPECT_EQ(h.header.first_entry, 2);
  // Directory order follows the links, not the record numbers: A at 2, C at 8, then D at 5. The
  // last entry therefore has a lower number than the one before it.
  EXPECT_EQ(h.header.last_entry, 5);
  EXPECT_EQ(h.header.free_head, 0);
  EXPECT_EQ(h.header.records_in_use, 10);
  EXPECT_EQ(Directory(&h), (std::vector<std::string>{"A               ", "C               ", "D               "}));
}

TEST_F(DataFileTest, ThirtyOneValuesFillOneBlockAndValuesReturnBitForBit) {
  // Values that a conversion or arithmetic on the way would spoil: the missing code, negative
  // zero, the smallest subnormal and the largest finite doubles.
  const double special[] = {MissingValue, -0.0, 5e-324, DBL_MAX, -DBL_MAX, 0.1, -1e300};
  for (int version : {4, 3}) {
    const std::string name = "blocks" + std::to_string(version) + ".mol";
    DataFileHandle h;
    CreateDataFile(NewFile(name), &h, version);
    // Expected records follow from 31 values to a block. S31 takes entry 2 and block 3; S32 takes
    // entry 4 and blocks 5 and 6; S0 takes entry 7 alone, and its first block is 0, meaning no
    // chain.
    struct Case {
      const char* name;
      int n;
      int32_t entry, first_block, in_use;
    } cases[] = {{"S31", 31, 2, 3, 3}, {"S32", 32, 4, 5, 6}, {"S0", 0, 7, 0, 7}};
    std::vector<std::vector<double>> written;
    for (const Case& c : cases) {
      std::vector<double> v(static_cast<size_t>(c.n));
      // The first seven values are used as they stand and later ones are scaled by their index.
      // DBL_MAX * 10 overflows, so infinities make the round trip too.
      for (int i = 0; i < c.n; ++i) v[static_cast<size_t>(i)] = special[i % 7] * (i < 7 ? 1 : i);
      SelectDataFileEntry(&h, 0);
      SetDataFileEntryName(&h, c.name);
      WriteDataFileValues(&h, c.n, v.data());
      EXPECT_EQ(GetDataFileEntryRecord(&h), c.entry) << c.name;
      EXPECT_EQ(h.entry.first_block, c.first_block) << c.name;
      EXPECT_EQ(h.header.records_in_use, c.in_use) << c.name;
      written.push_back(v);
    }
    ASSERT_TRUE(FlushDataFile(&h));
    // The second block of S32 holds one value and ends the chain.
    const std::vector<uint8_t> bytes = Bytes(Path(name));
    ASSERT_EQ(bytes.size(), 7u * 256u);
    // Version 4 keeps the back link at byte 0 and the next link at byte 4, 32 bits wide; version 3
    // keeps them at bytes 0 and 2, 16 bits wide. Block 5 points on to 6, block 6 points back to 5,
    // and a next link of 0 ends the chain.
    if (version == 4) {
      EXPECT_EQ(Le32(bytes, At(5, 4)), 6);
      EXPECT_EQ(Le32(bytes, At(6, 0)), 5);
      EXPECT_EQ(Le32(bytes, At(6, 4)), 0);
    } else {
      EXPECT_EQ(Le16(bytes, At(5, 2)), 6);
      EXPECT_EQ(Le16(bytes, At(6, 0)), 5);
      EXPECT_EQ(Le16(bytes, At(6, 2)), 0);
    }
    // Values start at byte 8 in both formats, and 8 + 31 * 8 = 256 is why 31 fill a block. Value
    // 31 of S32 is DBL_MAX * 31, an infinity, which still compares equal with ==.
    EXPECT_EQ(GetOrderedDouble(bytes.data() + At(6, 8), 1), written[1][31]);

    DataFileHandle r;
    // The test opens this stream itself, so it also closes it, after the last read through r.
    std::FILE* in = std::fopen(Path(name).c_str(), "rb");
    ASSERT_TRUE(OpenDataFile(in, &r));
    for (size_t k = 0; NextDataFileEntry(&r); ++k) {
      const std::vector<double> back = ReadAll(&r);
      ASSERT_EQ(back.size(), written[k].size());
      for (size_t i = 0; i < back.size(); ++i) EXPECT_EQ(Bits(back[i]), Bits(written[k][i])) << version << " " << k << " " << i;
    }
    std::fclose(in);
  }
}

// Our writer gives the bytes the record layouts prescribe for a version-3
// file: names cut to 8, type, count, legacy code, start and end dates.
TEST_F(DataFileTest, NewVersion3FileHasTheLegacyLayout) {
  DataFileHandle h;
  CreateDataFile(NewFile("v3.mol"), &h, 3);
  AppendSeries(&h, "consumption_real", PerYear(12, 1990, 1), 14, 1.0);
  CalendarScheme panel;
  panel.structure = kCalendarPanel;
  panel.per = 4;
  panel.kind = kFreqUndated;
  AppendSeries(&h, "panelseries", panel, 10, 2.0);
  AppendSeries(&h, "undated", UndatedCalendar(), 3, 3.0);
  AppendSeries(&h, "annual", Annual(1950), 40, 4.0);
  ASSERT_TRUE(FlushDataFile(&h));
  EXPECT_EQ(Bytes(Path("v3.mol")), Bytes(Fixture("expected_v3.mol")));
  // Names cut to 8 characters and an undated panel draw no warning 1834; the intraday calendar in
  // the next test does.
  EXPECT_EQ(Warnings(1834), 0);
}

// v4 -> v3 -> v4 keeps what version 3 can hold and says what it cannot.
TEST_F(DataFileTest, CopyingAllSeriesConvertsBetweenVersions) {
  const CalendarScheme weekly = DayBased(kFreqEveryNDays, 7, 2001, 1, 5);
  const CalendarScheme seven = DayBased(kFreqDaysPerWeek, 7, 2001, 1, 5);
  CalendarScheme intraday = PerYear(12, 2000, 1);
  intraday.structure = kCalendarIntraday;
  intraday.per = 24;

  DataFileHandle v4;
  CreateDataFile(NewFile("a4.mol"), &v4, 4);
  AppendSeries(&v4, "consumption_real", PerYear(12, 1990, 1), 40, 1.0);
  // Longer than a comment line can be: the check at the end finds 79 characters of it.
  SetDataFileEntryComment(&v4, 0, std::string(100, 'x').c_str());
  SetDataFileEntryComment(&v4, 1, "second line");
  SetDataFileEntryComment(&v4, 2, "ignored");
  SetDataFileEntryComments(&v4, 2, nullptr);
  AppendSeries(&v4, "weekly", weekly, 5, 2.0);
  AppendSeries(&v4, "sevenday", seven, 5, 3.0);
  AppendSeries(&v4, "hourly", intraday, 30, 4.0);
  ASSERT_TRUE(FlushDataFile(&v4));

  DataFileHandle v3;
  CreateDataFile(NewFile("b3.mol"), &v3, 3);
  CopyDataFileSeriesAll(&v4, &v3);
  // Just the hourly series loses its calendar in version 3. The weekly and seven-day ones have a
  // form there and pass without a warning.
  EXPECT_EQ(Warnings(1834), 1);
  EXPECT_NE(g_messages.back().second.find("HOURLY"), std::string::npos);
  // No flush is called on v3 here, so copying all series has to bring its target file up to date
  // on disk.
  const std::vector<uint8_t> b3 = Bytes(Path("b3.mol"));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(b3.data()) + At(2, 10), 8), "CONSUMPT");
  EXPECT_EQ(Le16(b3, At(2, 18)), 3);   // legacy code
  EXPECT_EQ(Le16(b3, At(2, 20)), 2);   // periods per year
  EXPECT_EQ(Le16(b3, At(2, 22)), 12);  // count

  DataFileHandle back;
  CreateDataFile(NewFile("c4.mol"), &back, 4);
  CopyDataFileSeriesAll(&v3, &back);
  // The messages are not cleared in between, so a count still at 1 means the way back to version 4
  // added no warning.
  EXPECT_EQ(Warnings(1834), 1);

  // What survives the trip: seven days a week returns as every 1 day, and the hourly series
  // returns undated with its 30 values intact. Names come back in upper case, padded to 16
  // characters.
  struct Expect {
    const char* name;
    int16_t kind;
    int32_t param;
    int n;
    double seed;
  } expect[] = {{"CONSUMPT        ", kFreqPerYear, 12, 40, 1.0},
                {"WEEKLY          ", kFreqEveryNDays, 7, 5, 2.0},
                {"SEVENDAY        ", kFreqEveryNDays, 1, 5, 3.0},
                {"HOURLY          ", kFreqUndated0, 1, 30, 4.0}};
  RewindDataFileDirectory(&back);
  for (const Expect& e : expect) {
    ASSERT_TRUE(NextDataFileEntry(&back));
    EXPECT_EQ(EntryName(&back), e.name);
    CalendarScheme c;
    GetDataFileEntryCalendar(&back, &c);
    EXPECT_EQ(c.kind, e.kind) << e.name;
    EXPECT_EQ(c.param, e.param) << e.name;
    EXPECT_EQ(c.structure, kCalendarPlain) << e.name;
    if (e.kind != kFreqUndated0) {
      // Same first date as before the trip.
      DateRecord d;
      EntryToDate(1, c, &d, nullptr);
      DateRecord was;
      // SEVENDAY can be compared with the weekly calendar because both start on 5 January 2001 and
      // entry 1 falls on the start date.
      EntryToDate(1, e.kind == kFreqPerYear ? PerYear(12, 1990, 1) : weekly, &was, nullptr);
      EXPECT_EQ(d.year, was.year) << e.name;
      EXPECT_EQ(d.period, was.period) << e.name;
      EXPECT_EQ(d.day, was.day) << e.name;
    }
    const std::vector<double> v = ReadAll(&back);
    ASSERT_EQ(v.size(), static_cast<size_t>(e.n));
    // AppendSeries fills seed + 0.25 * i. Quarters are exact in binary, so exact comparison is
    // right: value 39 of the first series is 1.0 + 9.75 = 10.75.
    for (int i = 0; i < e.n; ++i) EXPECT_EQ(v[static_cast<size_t>(i)], e.seed + 0.25 * i);
  }
  EXPECT_FALSE(NextDataFileEntry(&back));

  SelectDataFileEntry(&back, back.header.first_entry);
  char lines[2][kCommentLength];
  EXPECT_EQ(GetDataFileEntryComments(&back, lines), 2);
  EXPECT_EQ(std::string(lines[0]), std::string(79, 'x'));
  EXPECT_EQ(std::string(lines[1]), "second line");
  char line[kCommentLength];
  GetDataFileEntryComment(&back, 2, line);
  EXPECT_STREQ(line, "");
}

TEST_F(DataFileTest, ReadsFilesWrittenFromTheRecordLayouts) {
  DataFileHandle h;
  ASSERT_TRUE(OpenDataFile(CopyOf("sample_v4.mol", "s4.mol"), &h));
  EXPECT_EQ(GetDataFileVersion(&h), 4);
  EXPECT_EQ(CountDataFileSeries(&h), 3);
  EXPECT_EQ(Directory(&h), (std::vector<std::string>{"GDP             ", "DAILY5          ", "UND             "}));
  SelectDataFileEntry(&h, 2);
  CalendarScheme c;
  GetDataFileEntryCalendar(&h, &c);
  EXPECT_EQ(FormatCalendarRange(c, 1, 5, false), FormatCalendarRange(PerYear(4, 1990, 1), 1, 5, false));
  char comment[kCommentLength];
  GetDataFileEntryComment(&h, 1, comment);
  EXPECT_STREQ(comment, "Chained dollars");
  SelectDataFileEntry(&h, 4);
  std::vector<double> daily = ReadAll(&h);
  ASSERT_EQ(daily.size(), 40u);
  EXPECT_EQ(daily[39], 1.0 + 0.25 * 39);
  GetDataFileEntryCalendar(&h, &c);
  EXPECT_EQ(c.kind, kFreqDaysPerWeek);
  EXPECT_EQ(c.base, DayNumberFromDate(2000, 1, 3));
  // An undated entry reads with count 1 and start 1 whatever the file held.
  SelectDataFileEntry(&h, 7);
  GetDataFileEntryCalendar(&h, &c);
  EXPECT_EQ(c.param, 1);
  EXPECT_EQ(c.start_year, 1);
  EXPECT_EQ(c.start_period, 0);
  // The free record is taken before the file grows.
  AppendSeries(&h, "new", Annual(1), 0, 0.0);
  // A series without values needs an entry and no block, so the single free record 9 is enough and
  // records in use stays at 9.
  EXPECT_EQ(GetDataFileEntryRecord(&h), 9);
  EXPECT_EQ(h.header.records_in_use, 9);

  DataFileHandle v3;
  ASSERT_TRUE(OpenDataFile(CopyOf("sample_v3.mol", "s3.mol"), &v3));
  EXPECT_EQ(GetDataFileVersion(&v3), 3);
  // For the day-based kinds, base is the day number of a calendar date, while the undated and
  // panel rows have 1 there. DAYS7 arrives as every 1 day, and its 33 values run over into a
  // second block.
  struct Expect {
    const char* name;
    int16_t structure, kind;
    int32_t param, per, base;
    int16_t digits;
    int n;
    double seed;
  } expect[] = {
      {"UNDATED1        ", 0, kFreqUndated0, 1, 0, 1, 0, 3, 1.0},
      {"MONTHLY         ", 0, kFreqPerYear, 12, 0, 0, 0, 14, 10.0},
      {"DAYS5           ", 0, kFreqDaysPerWeek, 5, 0, static_cast<int32_t>(DayNumberFromDate(1999, 12, 31)), 0, 6, 20.0},
      {"WEEKLY          ", 0, kFreqEveryNDays, 7, 0, static_cast<int32_t>(DayNumberFromDate(2001, 1, 1)), 0, 4, 30.0},
      {"DAYS7           ", 0, kFreqEveryNDays, 1, 0, static_cast<int32_t>(DayNumberFromDate(2001, 1, 1)), 0, 33, 40.0},
      {"PANEL           ", 1, kFreqUndated, 1, 12, 1, 2, 24, 50.0},
  };
  RewindDataFileDirectory(&v3);
  for (const Expect& e : expect) {
    ASSERT_TRUE(NextDataFileEntry(&v3));
    EXPECT_EQ(EntryName(&v3), e.name);
    GetDataFileEntryCalendar(&v3, &c);
    EXPECT_EQ(c.structure, e.structure) << e.name;
    EXPECT_EQ(c.kind, e.kind) << e.name;
    EXPECT_EQ(c.param, e.param) << e.name;
    EXPECT_EQ(c.per, e.per) << e.name;
    EXPECT_EQ(c.base, e.base) << e.name;
    EXPECT_EQ(c.label_digits, e.digits) << e.name;
    const std::vector<double> v = ReadAll(&v3);
    ASSERT_EQ(v.size(), static_cast<size_t>(e.n));
    for (int i = 0; i < e.n; ++i) EXPECT_EQ(v[static_cast<size_t>(i)], e.seed + 0.25 * i) << e.name;
  }
  EXPECT_EQ(Warnings(1852), 0);
}

// Moving a link rewrites an entry; that never changes what a version-3
// calendar says, even one that reads as another calendar (6 days a week reads
// as every day) or has no version-3 form of its own (every 3 days).
TEST_F(DataFileTest, RewritingAVersion3EntryKeepsItsCalendarBytes) {
  DataFileHandle h;
  ASSERT_TRUE(OpenDataFile(CopyOf("v3_odd_days.mol", "keep.mol"), &h));
  std::vector<uint8_t> before = Bytes(Path("keep.mol"));
  for (int32_t record : {2, 4}) {
    SelectDataFileEntry(&h, record);
    // Setting the name the entry already has changes nothing in content but makes the entry be
    // written again, which is the path under test.
    SetDataFileEntryName(&h, EntryName(&h).c_str());
  }
  ASSERT_TRUE(FlushDataFile(&h));
  std::vector<uint8_t> after = Bytes(Path("keep.mol"));
  // Only the end dates (bytes 30-35) are filled in.
  for (int record : {2, 4}) {
    // The six bytes are zeroed in both copies, so the comparison below skips them and still covers
    // the rest of the file. For record 2 they start at 256 + 30 = 286.
    std::fill_n(before.begin() + static_cast<long>(At(record, 30)), 6, 0);
    std::fill_n(after.begin() + static_cast<long>(At(record, 30)), 6, 0);
  }
  EXPECT_EQ(after, before);
  EXPECT_EQ(Warnings(1834), 0);
}

TEST_F(DataFileTest, LimitsAreRefusedBeforeAnythingIsWritten) {
  // Each case goes over its limit by one: 32768 against a 16-bit maximum of 32767, three records
  // where two are left, and an entry plus one block where one record is left.
  struct Case {
    int version;
    int32_t in_use;  // records in use before the write
    int n;
    int32_t error;
  } cases[] = {
      {3, 1, 32768, 1851},                           // observations beyond 16 bits
      {3, kMaxVersion3Number - 2, 40, 1850},         // entry and two blocks need three records
      {4, kMaxRecordsVersion4 - 1, 1, 1850},         // record numbers never wrap at 2^24
  };
  for (const Case& c : cases) {
    const std::string name = "limit" + std::to_string(c.version) + std::to_string(c.n) + ".mol";
    DataFileHandle h;
    CreateDataFile(NewFile(name), &h, c.version);
    ASSERT_TRUE(FlushDataFile(&h));
    // Raising the count in memory brings the limit near without building a huge file. It comes
    // after the flush, so the file on disk keeps its single header record.
    h.header.records_in_use = c.in_use;
    std::vector<double> v(static_cast<size_t>(c.n), 1.5);
    EXPECT_EQ(ErrorCode([&] {
                SelectDataFileEntry(&h, 0);
                WriteDataFileValues(&h, c.n, v.data());
              }),
              c.error)
        << name;
    EXPECT_EQ(Bytes(Path(name)).size(), 256u) << name;
  }
  // A copy into version 3 is refused the same way.
  DataFileHandle big;
  CreateDataFile(NewFile("big4.mol"), &big, 4);
  AppendSeries(&big, "long", Annual(1), 32768, 0.0);
  DataFileHandle small;
  CreateDataFile(NewFile("small3.mol"), &small, 3);
  ASSERT_TRUE(FlushDataFile(&small));
  // The series just appended is still the current entry of big, and that is the one copied. Its
  // 32768 values fit version 4 but not version 3.
  EXPECT_EQ(ErrorCode([&] { CopyDataFileSeries(&big, &small); }), 1851);
  EXPECT_EQ(Bytes(Path("small3.mol")).size(), 256u);
}

TEST_F(DataFileTest, CalendarFieldsBeyondTheFileAreRefused) {
  DataFileHandle h;
  CreateDataFile(NewFile("cal.mol"), &h, 4);
  SelectDataFileEntry(&h, 0);
  SetDataFileEntryName(&h, "far");
  // The error comes from setting the calendar, before any values are written.
  EXPECT_EQ(ErrorCode([&] { SetDataFileEntryCalendar(&h, Annual(40000)); }), 1853);
}

// A record written at once fails where it is written; records that wait
// fail when they go out, at the latest when the file is flushed.
TEST_F(DataFileTest, FailedWriteIsError1808) {
  // The setter returns the limit it replaces, which is how the test learns the normal one, uses it
  // as the second case and restores it at the end.
  const size_t limit = SetPendingRecordLimit(1);
  for (size_t waiting : {size_t{1}, limit}) {
    SetPendingRecordLimit(waiting);
    DataFileHandle h;
    CreateDataFile(NewFile("fail" + std::to_string(waiting) + ".mol"), &h, 4);
    SelectDataFileEntry(&h, 0);
    std::vector<double> v(40, 2.0);
    // Armed after the file is created, so the failure hits the first record write that follows.
    FailDataFileWriteAt(1);
    EXPECT_EQ(ErrorCode([&] { WriteDataFileValues(&h, 40, v.data()); }), waiting == 1 ? 1808 : 0);
    // With a limit of 1 the failure was already used up by the value write, so the flush succeeds.
    // With the normal limit the records were still waiting and the flush meets it.
    EXPECT_EQ(ErrorCode([&] { FlushDataFile(&h); }), waiting == 1 ? 0 : 1808);
    // Disarms the failure, so that it cannot hit a write in the next round or in another test.
    FailDataFileWriteAt(0);
  }
  SetPendingRecordLimit(limit);
}

// Random appends, rewrites and deletions against a model of the contents: the
// file stays whole (every record on one chain, the directory agreeing with the
// header) and reads back what the model holds, in both versions, whether the
// records written wait till the flush or go out a few at a time between the
// reads of others.
TEST_F(DataFileTest, RandomEditsKeepTheFileWhole) {
  const size_t limit = SetPendingRecordLimit(1);
  for (const auto& [waiting, version] :
       {std::pair<size_t, int>{limit, 4}, {limit, 3}, {size_t{3}, 4}, {size_t{3}, 3}}) {
    SetPendingRecordLimit(waiting);
    const std::string name = "random" + std::to_string(version) + "_" + std::to_string(waiting) + ".mol";
    DataFileHandle h;
    CreateDataFile(NewFile(name), &h, version);
    // The seed depends on the version alone, so both pending limits replay the same edits for a
    // version and a failure can be repeated.
    std::mt19937 rng(20240601u + static_cast<unsigned>(version));
    // Kept in directory order: appends go to the end, a rewrite keeps its place and a deletion
    // closes the gap. The walk at the end relies on that order.
    std::vector<std::pair<int32_t, std::vector<double>>> model;  // record, values
    int made = 0;
    for (int step = 0; step < 300; ++step) {
      const int what = static_cast<int>(rng() % 3);
      // From 0 to 99 values, so a chain has between no blocks and four, and a rewrite may lengthen
      // or shorten it.
      const int n = static_cast<int>(rng() % 100);
      std::vector<double> v(static_cast<size_t>(n));
      // Eighths are exact in a double, so the values read back can be compared with ==.
      for (double& x : v) x = static_cast<double>(rng() % 1000) / 8.0;
      // An empty model forces an append, which also keeps the modulo by its size below from
      // dividing by zero.
      if (what == 0 || model.empty()) {
        SelectDataFileEntry(&h, 0);
        // The counter does not fall when series are deleted, so names are not used twice. The
        // longest possible, S299, fits the 8 characters of version 3.
        const std::string series = std::to_string(made++).insert(0, 1, 'S');
        SetDataFileEntryName(&h, series.c_str());
        WriteDataFileValues(&h, n, v.data());
        model.emplace_back(GetDataFileEntryRecord(&h), v);
      } else {
        const size_t k = rng() % model.size();
        SelectDataFileEntry(&h, model[k].first);
        if (what == 1) {
          // The entry keeps its record number through a rewrite, whatever the new length, so the
          // model changes just the values.
          WriteDataFileValues(&h, n, v.data());
          model[k].second = v;
        } else {
          DeleteDataFileEntry(&h);
          model.erase(model.begin() + static_cast<long>(k));
        }
      }
    }
    ASSERT_TRUE(FlushDataFile(&h));
    DataFileHandle r;
    // A second handle on the same stream starts from what the flush put in the file, not from the
    // header and entry that h holds in memory.
    ASSERT_TRUE(OpenDataFile(h.stream, &r));
    EXPECT_EQ(ErrorCode([&] { CheckDataFileStructure(&r); }), 0) << version;
    EXPECT_EQ(CountDataFileSeries(&r), static_cast<int32_t>(model.size()));
    RewindDataFileDirectory(&r);
    for (const auto& [record, values] : model) {
      ASSERT_TRUE(NextDataFileEntry(&r));
      EXPECT_EQ(GetDataFileEntryRecord(&r), record);
      EXPECT_EQ(ReadAll(&r), values) << version;
    }
    // No entry may be left over, such as a deleted series still linked into the directory.
    EXPECT_FALSE(NextDataFileEntry(&r));
  }
  // Puts the normal limit back for the tests that run after this one.
  SetPendingRecordLimit(limit);
}

}  // namespace
