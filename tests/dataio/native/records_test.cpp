/*
 * Checks how directory entries and data blocks are turned into raw records and back, entirely in
 * memory. Most tests encode a value for file version 3 or 4, then decode the same record and
 * compare; the version-3 entry tests also look at or fill in single 16-bit fields by byte offset.
 * The round trip is not always exact: version 3 has fewer calendars and shorter names, and the
 * expected values record what is lost. Calendars that can't be used must decode to the default
 * undated one.
 */
#include "dataio/native/records.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "core/base/missing.h"

namespace {

int16_t Le16(const RawRecord& raw, int at) { return static_cast<int16_t>(GetOrderedInt16(raw.data() + at, 1)); }

// Base and start are the same for every calendar, so cases differ only in structure, per, kind and
// count. The years expected below rest on the 2001 set here.
FileCalendar Calendar(int16_t structure, int32_t per, int16_t kind, int32_t count) {
  FileCalendar c;
  c.base = 0;
  c.structure = structure;
  c.per = per;
  c.kind = kind;
  c.count = count;
  c.start_year = 2001;
  c.start_period = 1;
  c.start_day = 1;
  return c;
}

// Each calendar's version-3 type, count and legacy code, and what reading
// that entry back gives.
TEST(Version3Calendars, WriteAndReadBack) {
  // The middle fields are what the record must hold, the last two what decoding gives. They differ
  // where version 3 merges calendars: six and seven days a week both return as every one day, and
  // both undated kinds return as kFreqUndated0.
  struct Case {
    FileCalendar calendar;
    int16_t type, count, legacy;
    bool known;
    int16_t kind_back;
    int32_t count_back;
  } cases[] = {
      {Calendar(0, 0, kFreqPerYear, 1), 2, 1, 4, true, kFreqPerYear, 1},
      {Calendar(0, 0, kFreqPerYear, 2), 2, 2, 8, true, kFreqPerYear, 2},
      {Calendar(0, 0, kFreqPerYear, 4), 2, 4, 2, true, kFreqPerYear, 4},
      {Calendar(0, 0, kFreqPerYear, 12), 2, 12, 3, true, kFreqPerYear, 12},
      {Calendar(0, 0, kFreqPerYear, 52), 2, 52, 0, true, kFreqPerYear, 52},
      {Calendar(0, 0, kFreqDaysPerWeek, 5), 3, 5, 5, true, kFreqDaysPerWeek, 5},
      {Calendar(0, 0, kFreqDaysPerWeek, 7), 3, 7, 7, true, kFreqEveryNDays, 1},
      {Calendar(0, 0, kFreqDaysPerWeek, 6), 3, 6, 6, true, kFreqEveryNDays, 1},
      {Calendar(0, 0, kFreqEveryNDays, 1), 3, 7, 6, true, kFreqEveryNDays, 1},
      {Calendar(0, 0, kFreqEveryNDays, 7), 3, 1, 6, true, kFreqEveryNDays, 7},
      {Calendar(0, 0, kFreqUndated0, 1), 1, 0, 1, true, kFreqUndated0, 1},
      {Calendar(0, 0, kFreqUndated, 1), 1, 0, 1, true, kFreqUndated0, 1},
      {Calendar(1, 12, kFreqUndated, 1), 4, 12, 0, true, kFreqUndated, 1},
      // No version-3 form: stored undated.
      {Calendar(2, 24, kFreqPerYear, 12), 1, 0, 1, false, kFreqUndated0, 1},
      {Calendar(0, 0, kFreqEveryNYears, 5), 1, 0, 1, false, kFreqUndated0, 1},
      {Calendar(0, 0, kFreqEveryNDays, 3), 1, 0, 1, false, kFreqUndated0, 1},
  };
  for (const Case& c : cases) {
    DataFileEntry e;
    // The text is exactly 16 characters, filling the name with no closing zero. Version 3 keeps
    // the first eight and decoding pads with blanks, hence "SERIES_W" below.
    std::memcpy(e.name, "SERIES_WITH_LONG", 16);
    e.calendar = c.calendar;
    e.obs_count = 10;
    RawRecord raw;
    const EntryCalendarStatus status = EncodeEntry(e, 3, raw.data());
    const std::string label = std::to_string(c.calendar.structure) + "/" + std::to_string(c.calendar.kind) + "/" +
                              std::to_string(c.calendar.count);
    // Encoding reports a calendar it can't express but still fills the record, so the fields are
    // checked either way.
    EXPECT_EQ(status == EntryCalendarStatus::kKnown, c.known) << label;
    EXPECT_EQ(Le16(raw, 20), c.type) << label;
    EXPECT_EQ(Le16(raw, 22), c.count) << label;
    EXPECT_EQ(Le16(raw, 18), c.legacy) << label;
    // Unknown calendars keep only the start year; the end is start + n - 1.
    if (!c.known) {
      EXPECT_EQ(Le16(raw, 24), 2001) << label;
      EXPECT_EQ(Le16(raw, 26), 0) << label;
      // 2001 + 10 - 1 = 2010, from the ten observations set above.
      EXPECT_EQ(Le16(raw, 30), 2010) << label;
    }
    DataFileEntry back;
    // Known even for calendars that encoding could not express: what was stored is a valid undated
    // entry, so the loss shows only when writing.
    EXPECT_EQ(DecodeEntry(raw.data(), 3, &back), EntryCalendarStatus::kKnown) << label;
    EXPECT_EQ(std::string(back.name, 16), "SERIES_W        ") << label;
    EXPECT_EQ(back.calendar.kind, c.kind_back) << label;
    EXPECT_EQ(back.calendar.count, c.count_back) << label;
  }
}

// Types and counts that give no calendar read undated, never as a calendar
// that divides by zero later.
TEST(Version3Calendars, UnknownTypesReadUndated) {
  // Types outside 1 to 4 fail whatever the count. Types 2 and 4 need a count above zero, and type
  // 3 fails at 0 and at 8.
  struct Case {
    int16_t type, count;
  } cases[] = {{0, 1}, {5, 1}, {-1, 12}, {2, 0}, {2, -4}, {3, 0}, {3, 8}, {4, 0}, {4, -2}};
  for (const Case& c : cases) {
    RawRecord raw{};
    // Negative values are stored as their 16-bit pattern: -4 goes in as 65532 and must be read as
    // -4 again.
    PutInt16(raw.data() + 20, 0, static_cast<uint16_t>(c.type));
    PutInt16(raw.data() + 22, 0, static_cast<uint16_t>(c.count));
    DataFileEntry e;
    EXPECT_EQ(DecodeEntry(raw.data(), 3, &e), EntryCalendarStatus::kUnknown) << c.type << "/" << c.count;
    EXPECT_EQ(e.calendar, FileCalendar{}) << c.type << "/" << c.count;
  }
}

TEST(Version4Calendars, UndatedReadsWithCountOneAndUnusableOnesUndated) {
  DataFileEntry e;
  e.calendar = Calendar(0, 0, kFreqUndated0, 9);
  // Year 77 and count 9 differ from what is expected back, so the checks show that an undated
  // entry's start and count are replaced, not carried through.
  e.calendar.start_year = 77;
  RawRecord raw;
  EncodeEntry(e, 4, raw.data());
  DataFileEntry back;
  EXPECT_EQ(DecodeEntry(raw.data(), 4, &back), EntryCalendarStatus::kKnown);
  EXPECT_EQ(back.calendar.count, 1);
  EXPECT_EQ(back.calendar.start_year, 1);
  EXPECT_EQ(back.calendar.start_period, 0);
  EXPECT_EQ(back.calendar.start_day, 0);
  // In turn: no periods in a year, a kind of 9, a structure of 1 with a per of 0, and eight days
  // in a week. The same result object serves all passes, so decoding must reset every calendar
  // field.
  for (const FileCalendar& bad : {Calendar(0, 0, kFreqPerYear, 0), Calendar(0, 0, 9, 1), Calendar(1, 0, kFreqUndated, 1),
                                  Calendar(0, 0, kFreqDaysPerWeek, 8)}) {
    e.calendar = bad;
    EncodeEntry(e, 4, raw.data());
    EXPECT_EQ(DecodeEntry(raw.data(), 4, &back), EntryCalendarStatus::kUnknown);
    EXPECT_EQ(back.calendar, FileCalendar{});
  }
}

TEST(DataBlocks, EveryNaNReadsAsTheMissingValue) {
  // Payloads other programs write; the stats would take them for numbers.
  const uint64_t nans[] = {0x7FFC000000000000ULL, 0xFFFF000000000001ULL, 0x7FF0000000000001ULL};
  DataBlock b{};
  for (int i = 0; i < kValuesPerBlock; ++i) b.values[i] = i + 0.5;
  // Copied as bits so that the sign and payload of each NaN arrive unchanged in the first three
  // values.
  for (int i = 0; i < 3; ++i) std::memcpy(&b.values[i], &nans[i], sizeof(double));
  b.values[3] = -0.0;
  for (int version : {3, 4}) {
    SCOPED_TRACE(version);
    RawRecord raw{};
    EncodeBlock(b, version, raw.data());
    DataBlock back{};
    DecodeBlock(raw.data(), version, &back);
    for (int i = 0; i < 3; ++i) {
      uint64_t bits;
      std::memcpy(&bits, &back.values[i], sizeof bits);
      // Compared as bits because a NaN never equals itself, and all three patterns must become
      // this single one.
      EXPECT_EQ(bits, 0xFFF8000000000000ULL) << i;
    }
    // An ordinary comparison can't tell -0.0 from 0.0, so the sign is tested.
    EXPECT_TRUE(std::signbit(back.values[3]));
    // The last value was (kValuesPerBlock - 1) + 0.5, so this shows that the block was converted
    // to its end.
    EXPECT_EQ(back.values[kValuesPerBlock - 1], kValuesPerBlock - 0.5);
  }
}

}  // namespace
