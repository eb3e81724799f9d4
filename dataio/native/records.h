// The records of the native data file ("MOL"): fixed 256-byte records in two
// layouts (version 3, 16-bit numbers; version 4, 32-bit numbers), all numbers
// little-endian. Record 1 is the header; the others are directory entries,
// data blocks of 31 values, or free records linked through their forward link.
//
// Every record is decoded into one in-memory form (the version-4 fields) and
// encoded back in the layout of the file's version, field by field.
#pragma once
#include <array>
#include <cstdint>
#include <cstdio>

#include "core/calendar/calendar.h"

inline constexpr int kDataRecordSize = 256;
inline constexpr int kValuesPerBlock = 31;
// Record numbers never wrap: version 4 stops below 2^24 records, version 3 at
// the largest 16-bit number, which also bounds its observation counts.
inline constexpr int32_t kMaxRecordsVersion4 = (1 << 24) - 1;
inline constexpr int32_t kMaxVersion3Number = 32767;
inline constexpr int kNameFieldLength = 16;
inline constexpr int kCommentLength = 80;

using RawRecord = std::array<uint8_t, kDataRecordSize>;

// Header (record 1). version is '3' or '4' in memory; a version-3 file holds
// 'S' on disk.
struct DataFileHeader {
  char version = '4';
  int16_t reserved4 = 0;
  int32_t series_count = 0;
  int32_t reserved10[3] = {0, 0, 0};
  int32_t records_in_use = 1;  // the highest record number allocated
  int32_t reserved26 = 0;      // kept as read
  int32_t first_entry = 0;
  int32_t free_head = 0;
  int32_t last_entry = 0;
};

// The calendar of a series as the file stores it (the calendar scheme's fields
// in the file's widths).
struct FileCalendar {
  int32_t base = 1;
  int16_t structure = 0;
  int32_t per = 0;
  int16_t kind = 0;
  int32_t count = 1;
  int16_t label_digits = 0;
  int16_t start_year = 1;
  int16_t start_period = 0;
  int16_t start_day = 0;
  bool operator==(const FileCalendar&) const = default;
};

// The calendar scheme of a stored calendar; a structure other than plain or
// panel is intraday.
CalendarScheme ToCalendarScheme(const FileCalendar& calendar);
// False when a field does not fit its width in the file.
bool ToFileCalendar(const CalendarScheme& scheme, FileCalendar* calendar);
// True when the date arithmetic can work with the calendar.
bool IsUsableCalendar(const FileCalendar& calendar);
// False for numbers no series has (every 16,711,681 days, a day before year
// 1): a usable calendar that only damage makes.
bool IsPlausibleCalendar(const FileCalendar& calendar);

// A directory entry: one series.
struct DataFileEntry {
  int32_t prev = 0;
  int32_t next = 0;  // in a freed entry record: the next free record
  int16_t reserved8 = 0;
  int16_t reserved10 = 0;
  int32_t first_block = 0;
  char name[kNameFieldLength] = {};  // upper case, blank-padded, no terminator
  FileCalendar calendar;
  int32_t obs_count = 0;
  // Entries of the calendar before the first value stored: where a series
  // that starts inside an individual of a panel, a day of an intraday
  // calendar or an undated calendar begins. Held where version 4 reserves
  // two int16 (offset 60) and version 3 two more (offset 4); 0 in files
  // written before, which read as they always did.
  int32_t first_offset = 0;
  int16_t reserved64[2] = {0, 0};
  int16_t comment_count = 0;
  char reserved_text[kNameFieldLength] = {};
  char comments[2][kCommentLength] = {};  // NUL-terminated within 80
  // The calendar bytes as read, and the calendar they decoded to: an entry
  // rewritten in its own version with that calendar unchanged (a link moved)
  // keeps them, so no rewrite changes what a version-3 calendar says.
  int kept_version = 0;  // 0 = none
  FileCalendar kept_as;
  uint8_t kept_calendar[24] = {};
};

struct DataBlock {
  int32_t prev = 0;
  int32_t next = 0;
  double values[kValuesPerBlock] = {};
};

// Any record seen only through its two links; the rest is carried unchanged.
struct DataLinkView {
  int32_t prev = 0;
  int32_t next = 0;
  RawRecord raw{};
};

// ---- Codecs (no I/O) --------------------------------------------------------
// version is 3 or 4.
void EncodeHeader(const DataFileHeader& header, int version, uint8_t* raw);
void DecodeHeader(const uint8_t* raw, int version, DataFileHeader* header);

// What decoding an entry found about its calendar.
enum class EntryCalendarStatus { kKnown, kUnknown };
// A version-3 entry takes its calendar from its frequency type and count; an
// unknown type, or a count that gives no calendar, reads as undated and
// reports kUnknown. So does a version-4 calendar the date arithmetic cannot
// work with.
EntryCalendarStatus DecodeEntry(const uint8_t* raw, int version, DataFileEntry* entry);
// Version 3 derives type, count and legacy code from the calendar; a calendar
// with no version-3 form is stored undated and reports kUnknown. Links and
// counts must fit the version (checked by the callers before any write).
EntryCalendarStatus EncodeEntry(const DataFileEntry& entry, int version, uint8_t* raw);
void DecodeBlock(const uint8_t* raw, int version, DataBlock* block);
void EncodeBlock(const DataBlock& block, int version, uint8_t* raw);
void DecodeLinkView(const uint8_t* raw, int version, DataLinkView* view);
// The two links of any record, without its payload.
void DecodeRecordLinks(const uint8_t* raw, int version, int32_t* prev, int32_t* next);
void EncodeLinkView(const DataLinkView& view, int version, uint8_t* raw);

// ---- Records on a stream ------------------------------------------------------
// False when the record number is out of range or the seek or the read of a
// whole record fails.
bool ReadFileRecord(std::FILE* stream, int32_t record, uint8_t* out);
// Seeks, writes one record and flushes: error 1811 ("Seek") when the offset
// cannot be reached, 1808 when the write or the flush fails.
void WriteFileRecord(std::FILE* stream, int32_t record, const uint8_t* raw);

bool DecodeFileRecord(std::FILE* stream, int version, int32_t record, DataFileHeader* out);
bool DecodeFileRecord(std::FILE* stream, int version, int32_t record, DataFileEntry* out,
                      EntryCalendarStatus* status);
bool DecodeFileRecord(std::FILE* stream, int version, int32_t record, DataBlock* out);
bool DecodeFileRecord(std::FILE* stream, int version, int32_t record, DataLinkView* out);
void EncodeFileRecord(std::FILE* stream, int version, int32_t record, const DataFileHeader& header);
EntryCalendarStatus EncodeFileRecord(std::FILE* stream, int version, int32_t record, const DataFileEntry& entry);
void EncodeFileRecord(std::FILE* stream, int version, int32_t record, const DataBlock& block);
void EncodeFileRecord(std::FILE* stream, int version, int32_t record, const DataLinkView& view);

// 3 for "MOL" followed by 'S' or '3', 4 for "MOL4"; 0 for anything else,
// also when record 1 cannot be read whole.
int DetectFileVersion(std::FILE* stream);
